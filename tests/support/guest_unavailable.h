#pragma once
// Why a test's QEMU guest cannot run on this machine (no QEMU, no kernel to
// be had, no guest that boots): the test skips with this reason.
#include <stdexcept>

namespace svmenu::testing {

struct GuestUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace svmenu::testing
