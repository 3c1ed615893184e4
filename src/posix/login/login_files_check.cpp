#include "posix/login/login_files_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace svmenu {

namespace {

std::string under(const std::string& home, const std::string& name) {
  return home.ends_with('/') ? home + name : home + "/" + name;
}

}  // namespace

std::vector<std::string> loginFilePaths(const std::string& home) {
  if (home.empty()) return {};
  return {home, under(home, ".ssh"), under(home, ".ssh/authorized_keys"), under(home, ".pam_environment")};
}

std::vector<LoginFileFinding> changeableLoginFiles(const std::string& home) {
  const uid_t uid = ::geteuid();
  if (uid == 0) return {};
  std::vector<LoginFileFinding> found;
  for (const std::string& path : loginFilePaths(home)) {
    struct stat info {};
    // Not there, or not to be reached by the account: nothing it can change.
    if (::stat(path.c_str(), &info) != 0) continue;
    const bool directory = S_ISDIR(info.st_mode);
    if (info.st_uid == uid) {
      found.push_back({path, LoginFileFinding::Kind::ownedByAccount, directory});
    } else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) {
      found.push_back({path, LoginFileFinding::Kind::writableByAccount, directory});
    }
  }
  return found;
}

std::string loginFileFaultText(const LoginFileFinding& finding, const std::string& who) {
  const std::string& path = finding.path;
  const std::string what = finding.kind == LoginFileFinding::Kind::ownedByAccount ? " owns " : " can write ";
  const std::string fix = finding.directory ? "install -d -o root -g root -m 0755 " + path
                                            : "chown root:root " + path + " && chmod 0644 " + path;
  return who + what + path + ", so " + who + " could change what sshd gives its login: make it root's as the " +
         "README's set-up does: " + fix;
}

}  // namespace svmenu
