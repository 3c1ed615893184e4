#include "support/private_etc.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/host_fixture.h"

namespace svmenu::testing {

namespace fs = std::filesystem;

namespace {

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

void append(const fs::path& path, const std::string& line) {
  std::ofstream out(path, std::ios::app);
  out << line << '\n';
  if (!out) throw std::runtime_error("cannot append to " + path.string());
}

}  // namespace

std::variant<std::unique_ptr<PrivateEtc>, std::string> PrivateEtc::make() {
  if (::geteuid() != 0) return std::string("needs root: a private mount namespace with its own /etc");
  if (::unshare(CLONE_NEWNS) != 0) return failure("unshare(CLONE_NEWNS)");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    // In a chroot whose directory is no mount point of its own.
    if (errno == EINVAL) return std::string("/ is not a mount point (a chroot?), so its mounts cannot be made private");
    return failure("mount --make-rprivate /");
  }
  // The tmpfs holds the overlay's upper and work directories; it lives in
  // this namespace only.
  char pattern[] = "/tmp/svmenu-etc-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return failure("mkdtemp");
  const fs::path changes = pattern;
  if (::mount("svmenu-etc", changes.c_str(), "tmpfs", 0, "mode=0755") != 0) {
    const std::string why = failure("mount tmpfs");
    ::rmdir(changes.c_str());
    return why;
  }
  fs::create_directory(changes / "upper");
  fs::create_directory(changes / "work");
  const std::string options =
      "lowerdir=/etc,upperdir=" + (changes / "upper").string() + ",workdir=" + (changes / "work").string();
  if (::mount("svmenu-etc", "/etc", "overlay", 0, options.c_str()) != 0) {
    const std::string why = failure("mount overlay on /etc");
    ::umount(changes.c_str());
    ::rmdir(changes.c_str());
    return why;
  }
  return std::make_unique<PrivateEtc>(Key{}, changes);
}

void PrivateEtc::overlay(const fs::path& directory) {
  const std::string name = "overlay-" + std::to_string(overlays_.size());
  fs::create_directory(changes_ / (name + "-upper"));
  fs::create_directory(changes_ / (name + "-work"));
  const std::string options = "lowerdir=" + directory.string() + ",upperdir=" + (changes_ / (name + "-upper")).string() +
                              ",workdir=" + (changes_ / (name + "-work")).string();
  if (::mount("svmenu-overlay", directory.c_str(), "overlay", 0, options.c_str()) != 0)
    throw std::runtime_error(failure("mount overlay on " + directory.string()));
  overlays_.push_back(directory);
}

PrivateEtc::~PrivateEtc() {
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  ::umount2("/etc", MNT_DETACH);
  ::umount2(changes_.c_str(), MNT_DETACH);
  ::rmdir(changes_.c_str());
}

void PrivateEtc::write(const std::string& name, const std::string& contents, mode_t mode) {
  const fs::path path = fs::path("/etc") / name;
  writeFile(path, contents, mode);
  if (::chown(path.c_str(), 0, 0) != 0) throw std::runtime_error("cannot chown " + path.string());
}

void PrivateEtc::remove(const std::string& name) { fs::remove(fs::path("/etc") / name); }

void PrivateEtc::addAccount(const std::string& name, uid_t uid, gid_t gid, const std::string& home,
                            const std::string& shell) {
  append("/etc/passwd", name + ":x:" + std::to_string(uid) + ":" + std::to_string(gid) + "::" + home + ":" + shell);
  append("/etc/group", name + ":x:" + std::to_string(gid) + ":");
}

void PrivateEtc::setPasswordHash(const std::string& name, const std::string& hash) {
  // Changed long ago, never to expire.
  appendLine("shadow", name + ":" + hash + ":19000:0:99999:7:::");
}

void PrivateEtc::appendLine(const std::string& name, const std::string& line) {
  append(fs::path("/etc") / name, line);
}

fs::path installProgramsFor(const fs::path& directory) {
  fs::create_directories(directory);
  ::chmod(directory.c_str(), 0755);
#ifdef SVCMD_BINARY
  for (const char* program : {SVMENU_BINARY, SVCMD_BINARY}) {
#else
  for (const char* program : {SVMENU_BINARY}) {
#endif
    const fs::path target = directory / fs::path(program).filename();
    fs::copy_file(program, target, fs::copy_options::overwrite_existing);
    ::chmod(target.c_str(), 0755);
  }
  return directory / "svmenu";
}

}  // namespace svmenu::testing
