#pragma once
// Debian's own kernel for a QEMU guest, taken from the package archive the
// host's apt knows: the package that linux-image-amd64 names (the current
// kernel of the release), fetched with `apt-get download` and unpacked with
// `dpkg-deb -x` into a cache directory of the build tree. Nothing is
// installed on the host. Later calls find it in the cache and fetch nothing;
// when the archive names a newer kernel, that one is fetched beside it.
//
// Of the package, the kernel image and the modules asked for, with those
// they need, are kept; the .deb stays too, so that another set of modules
// needs no second download. Calls from several processes take turns (a lock
// file in the cache).
#include <filesystem>
#include <string>
#include <vector>

#include "support/guest_unavailable.h"

namespace svmenu::testing {

struct GuestKernel {
  std::string package;                 // linux-image-6.1.0-61-amd64, say
  std::filesystem::path image;         // the bootable kernel (vmlinuz)
  std::filesystem::path modules;       // NAME.ko for each module kept
};

// Throws GuestUnavailable, naming the step that failed and what it said,
// when apt or dpkg-deb is missing, the archive cannot be reached or a module
// is not in the package.
GuestKernel debianKernel(const std::filesystem::path& cache, const std::vector<std::string>& modules);

// The modules `names` and those they need (each module's "depends=" field),
// in an order they can be loaded in: each after those it needs.
std::vector<std::string> loadOrder(const GuestKernel& kernel, const std::vector<std::string>& names);

}  // namespace svmenu::testing
