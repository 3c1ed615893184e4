/*
 * Gets a kernel image and a set of modules out of a Debian package and keeps them in a cache
 * directory. debianKernel takes the cache's lock, asks apt for the current package name, and
 * downloads and unpacks only when the recorded module list differs from the one asked for. Module
 * names are brought to their underscore form before they serve as keys or file names. Both
 * unpacking and loadOrder follow the dependencies that the module files themselves state. The
 * steps that run apt or dpkg-deb report failure by throwing GuestUnavailable.
 */
#include "support/debian_kernel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "posix/file_descriptor.h"
#include "support/host_fixture.h"
#include "support/shell_command.h"

namespace svmenu::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* metapackage = "linux-image-amd64";

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Module names use '_' where file names may use '-'.
std::string moduleName(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// Standard error is merged into the output, so that the message built by unavailable carries what
// the tool complained about.
CommandResult run(const std::string& command) { return runShellCommand(command + " 2>&1"); }

[[noreturn]] void unavailable(const std::string& step, const CommandResult& result) {
  throw GuestUnavailable("no guest kernel: " + step + " failed (status " + std::to_string(result.status) +
                         "): " + result.output);
}

// The package the metapackage depends on, as apt's candidate names it.
std::string currentKernelPackage() {
  const CommandResult depends = run(std::string("apt-cache depends ") + metapackage);
  std::istringstream lines(depends.output);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("Depends: ");
    if (at == std::string::npos) continue;
    // Skips the 9 characters of "Depends: ", leaving the bare package name. A name that starts
    // with '<' is apt's notation for a virtual package, which cannot be downloaded, so the search
    // goes on.
    const std::string name = line.substr(at + 9);
    if (!name.empty() && name.front() != '<') return name;
  }
  unavailable(std::string("apt-cache depends ") + metapackage, depends);
}

// Returns an empty path when the directory does not exist or holds no .deb; fetch tests for that
// both before and after downloading.
fs::path downloadedDeb(const fs::path& directory) {
  if (fs::exists(directory))
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
      if (entry.path().extension() == ".deb") return entry.path();
  return {};
}

// The .deb, downloaded once. Package lists older than the archive name a
// version it no longer holds: as root, they are brought up to date and the
// download tried again.
fs::path fetch(const std::string& package, const fs::path& directory) {
  if (fs::path deb = downloadedDeb(directory); !deb.empty()) return deb;
  fs::create_directories(directory);
  const std::string download = "cd " + quoted(directory) + " && apt-get download " + package;
  CommandResult result = run(download);
  // The second attempt is made only by root and only after the lists were updated; otherwise the
  // first failure is the one reported.
  if (result.status != 0 && ::geteuid() == 0 && run("apt-get update -qq").status == 0) result = run(download);
  if (result.status != 0) unavailable("apt-get download " + package, result);
  if (fs::path deb = downloadedDeb(directory); !deb.empty()) return deb;
  unavailable("apt-get download " + package, result);
}

// Each module's "depends=" field, read from the module's .modinfo strings.
std::vector<std::string> dependencies(const fs::path& module) {
  const std::string contents = readFile(module).value_or("");
  // The strings in .modinfo are separated by NUL bytes. The leading NUL makes the key match only
  // at the start of a string, not inside a longer one.
  const std::string key = std::string(1, '\0') + "depends=";
  const auto at = contents.find(key);
  if (at == std::string::npos) return {};
  // The search for the closing NUL starts at at + 1 to step over the one that opens the key. With
  // at = 100, the 9-byte key ends at 109; a NUL at 120 leaves 120 - 100 - 9 = 11 characters, such
  // as "virtio,ring".
  const std::string list = contents.substr(at + key.size(), contents.find('\0', at + 1) - at - key.size());
  std::vector<std::string> names;
  std::istringstream items(list);
  for (std::string name; std::getline(items, name, ',');)
    if (!name.empty()) names.push_back(moduleName(name));
  return names;
}

// Unpacks the package and keeps the image and the modules `wanted` with
// what they need, in `kept`.
void unpack(const fs::path& deb, const fs::path& kept, const std::vector<std::string>& wanted) {
  const fs::path tree = kept.parent_path() / "unpacked";
  fs::remove_all(tree);
  // An earlier selection has to go first: copy_file throws when its target exists, and keep takes
  // a file already there as done.
  fs::remove_all(kept);
  if (const CommandResult result = run("dpkg-deb -x " + quoted(deb) + " " + quoted(tree)); result.status != 0)
    unavailable("dpkg-deb -x", result);
  fs::create_directories(kept / "modules");
  std::map<std::string, fs::path> modules;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
    const fs::path& path = entry.path();
    // Indexed by the underscore form of the name, so a module is found whichever separator its
    // file name uses.
    if (path.extension() == ".ko") modules[moduleName(path.stem().string())] = path;
    if (path.parent_path().filename() == "boot" && path.filename().string().rfind("vmlinuz-", 0) == 0)
      fs::copy_file(path, kept / "vmlinuz");
  }
  // A std::function, because the lambda calls itself. Each module is copied before its
  // dependencies are visited, so the test for an existing target ends the recursion for shared or
  // circular dependencies.
  std::function<void(const std::string&)> keep = [&](const std::string& name) {
    const fs::path target = kept / "modules" / (name + ".ko");
    if (fs::exists(target)) return;
    const auto found = modules.find(name);
    if (found == modules.end()) throw GuestUnavailable("no module " + name + " in " + deb.filename().string());
    fs::copy_file(found->second, target);
    for (const std::string& needed : dependencies(target)) keep(needed);
  };
  for (const std::string& name : wanted) keep(moduleName(name));
  fs::remove_all(tree);
  if (!fs::exists(kept / "vmlinuz")) throw GuestUnavailable("no kernel image in " + deb.filename().string());
}

}  // namespace

GuestKernel debianKernel(const fs::path& cache, const std::vector<std::string>& modules) {
  for (const char* tool : {"apt-cache", "apt-get", "dpkg-deb"})
    if (!onPath(tool)) throw GuestUnavailable(std::string("no guest kernel: ") + tool + " is missing");
  fs::create_directories(cache);
  // The lock lasts while this descriptor is open, which covers the lookup, the download and the
  // unpacking. A second process waits in flock and then finds the finished cache.
  const FileDescriptor lock(::open((cache / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lock || ::flock(lock.get(), LOCK_EX) != 0) throw GuestUnavailable("cannot lock " + (cache / "lock").string());

  const std::string package = currentKernelPackage();
  const fs::path directory = cache / package;
  const fs::path kept = directory / "kept";
  std::string wanted;
  for (const std::string& name : modules) wanted += moduleName(name) + "\n";
  // The list is compared as text, in the order given: the same modules in another order are
  // unpacked again, though from the .deb already downloaded.
  if (readFile(directory / "kept.modules") != wanted) {
    unpack(fetch(package, directory), kept, modules);
    writeFile(directory / "kept.modules", wanted);
  }
  return {package, kept / "vmlinuz", kept / "modules"};
}

std::vector<std::string> loadOrder(const GuestKernel& kernel, const std::vector<std::string>& names) {
  std::vector<std::string> order;
  std::set<std::string> placed;
  std::function<void(const std::string&)> place = [&](const std::string& name) {
    if (placed.contains(name)) return;
    // Marked before its dependencies are visited, so that a cycle cannot recurse for ever. The
    // name joins the order only after them: if a needs b and b needs c, the result is c, b, a.
    placed.insert(name);
    for (const std::string& needed : dependencies(kernel.modules / (name + ".ko"))) place(needed);
    order.push_back(name);
  };
  for (const std::string& name : names) place(moduleName(name));
  return order;
}

}  // namespace svmenu::testing
