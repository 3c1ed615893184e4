/*
 * Collects copies of host files and generated text in one Initramfs, then writes it out as the
 * archive the guest boots from. Programs, libraries, terminfo and locale keep their host paths, so
 * lookups inside the guest resolve as they do on the host. Module lists of several console kinds
 * are merged into one image, with an order file telling which kind loads what. Nothing reaches the
 * target path until the last step, so an exception earlier leaves no archive written.
 */
#include "guest_image.h"

#include <algorithm>
#include <sstream>

#include "support/drive_with_setups.h"
#include "support/host_fixture.h"
#include "support/initramfs.h"
#include "support/shell_command.h"

namespace svmenu::testing {

namespace fs = std::filesystem;

namespace {

const fs::path busybox = "/bin/busybox";

// A program and every library the loader maps for it, each at the path the
// host's loader finds it under (ldd).
void addProgram(Initramfs& image, const std::string& path, const fs::path& program) {
  image.addCopy(path, program);
  const CommandResult libraries = runShellCommand("ldd '" + program.string() + "'");
  if (libraries.status != 0) throw std::runtime_error("ldd " + program.string() + " failed");
  std::istringstream lines(libraries.output);
  for (std::string line; std::getline(lines, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;  // linux-vdso.so.1, which the kernel maps
    // Cuts from the first slash to the next space: "libc.so.6 => /lib/libc.so.6 (0x7f00)" gives
    // "/lib/libc.so.6".
    const std::string library = line.substr(slash, line.find(' ', slash) - slash);
    image.addCopy(library, library);
  }
}

// The first of ncurses' compiled-in terminfo directories that has `linux`.
fs::path linuxTerminfo() {
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    if (fs::exists(fs::path(directory) / "l" / "linux")) return fs::path(directory) / "l" / "linux";
  throw std::runtime_error("no terminfo entry for linux on this host");
}

}  // namespace

void writeGuestImage(const GuestKernel& kernel, const std::vector<GuestModules>& modules, const fs::path& to) {
  // ldd succeeds only on a dynamic program, so status 0 counts as unusable here: busybox is copied
  // without libraries. The test's SetUp turns this exception type into a skip.
  if (!fs::exists(busybox) || runShellCommand("ldd " + busybox.string() + " >/dev/null 2>&1").status == 0)
    throw GuestUnavailable("busybox-static is missing (" + busybox.string() + " is no static program)");
  Initramfs image;
  image.addCopy("/bin/busybox", busybox);
  for (const auto& [path, script] : {std::pair{"/init", "guest_init.sh"}, std::pair{"/agent.sh", "guest_agent.sh"}}) {
    const auto text = readFile(fs::path(SVMENU_GUEST_SCRIPTS) / script);
    if (!text) throw std::runtime_error(std::string("cannot read ") + script);
    image.addFile(path, *text, 0755);
  }
  for (const char* directory : {"/dev", "/proc", "/sys", "/run", "/tmp", "/root"}) image.addDirectory(directory);
  image.addFile("/etc/passwd", "root:x:0:0:root:/root:/bin/sh\n");
  image.addFile("/etc/group", "root:x:0:\n");

  addProgram(image, "/usr/bin/svmenu", SVMENU_BINARY);
  addProgram(image, "/usr/bin/svcmd", SVCMD_BINARY);
  const fs::path terminfo = linuxTerminfo();
  image.addCopy(terminfo.string(), terminfo);
  image.addTree("/usr/lib/locale/C.utf8", "/usr/lib/locale/C.utf8");

  // Each module once, in the order of the kinds, with the kinds that load it.
  std::vector<std::pair<std::string, std::string>> order;
  for (const GuestModules& kind : modules) {
    for (const std::string& name : kind.order) {
      // A linear search over a vector keeps first-seen order, which a sorted map would lose.
      auto it = std::find_if(order.begin(), order.end(), [&](const auto& line) { return line.first == name; });
      if (it == order.end()) {
        order.emplace_back(name, "");
        // emplace_back may reallocate, so the iterator is taken afresh.
        it = order.end() - 1;
        image.addCopy("/modules/" + name + ".ko", kernel.modules / (name + ".ko"));
      }
      // The leading space is the separator: if text loads pcspkr and framebuffer loads pcspkr then
      // bochs, the file reads "pcspkr text framebuffer", then "bochs framebuffer".
      it->second += " " + kind.kind;
    }
  }
  std::string orderFile;
  for (const auto& [name, kinds] : order) orderFile += name + kinds + "\n";
  image.addFile("/modules/order", orderFile);

  const DriveWithSetups drive;
  // STARTUP.SV is read when the script runs in the guest, from its working directory; appending
  // keeps earlier runs in the log.
  for (const char* tool : {"BACKUP", "RESTORE"})
    writeExecutable(drive.tools() / tool,
                    std::string("#!/bin/sh\necho \"") + tool + " $(cat STARTUP.SV)\" >> /c/RAN.LOG\n");
  image.addTree("/c", drive.drive());

  image.write(to);
}

}  // namespace svmenu::testing
