#pragma once
// The initramfs of the Linux console test's guest: busybox-static for its
// init (guest_init.sh) and its agent (guest_agent.sh), the test build's
// svmenu and svcmd with the libraries they load, the `linux` terminfo entry,
// the C.UTF-8 locale, an /etc/passwd with root, the kernel modules of each
// console kind, and a small drive C in /c whose BACKUP and RESTORE note each
// run in /c/RAN.LOG ("BACKUP MODE=FULL").
#include <filesystem>
#include <string>
#include <vector>

#include "support/debian_kernel.h"

namespace svmenu::testing {

// The modules a console kind's init loads (svmenu.console=KIND on the
// kernel's command line), in their load order.
struct GuestModules {
  std::string kind;
  std::vector<std::string> order;
};

// Writes the archive to `to`. Throws GuestUnavailable when busybox-static is
// missing, std::runtime_error when a file cannot be read.
void writeGuestImage(const GuestKernel& kernel, const std::vector<GuestModules>& modules,
                     const std::filesystem::path& to);

}  // namespace svmenu::testing
