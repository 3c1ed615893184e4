/*
 * Picks out the paths in a home that shape a login, asks of each whether the process's effective
 * uid could change it, and words the outcome. changeableLoginFiles walks the list from
 * loginFilePaths in its order and records at most one finding for a path, under the listed name
 * even when it was a link's target that the account could change. loginFileFaultText turns such a
 * finding into a line that ends in a shell command.
 */
#include "posix/login/login_files_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "posix/login/tool_file_check.h"

namespace svmenu {

namespace {

// A home of "/" gives "/.ssh" and not "//.ssh".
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
    // The account's rule, of the path and, where the path is a link, of the
    // file it points to, which sshd reads.
    std::optional<AccountChange> change = accountChangeOf(path, uid);
    if (!change) {
      // A target equal to the path has been judged already. With the error code given, a failed
      // resolution does not throw, and the path's own verdict stands.
      std::error_code error;
      const std::filesystem::path target = std::filesystem::canonical(path, error);
      if (!error && target != path) change = accountChangeOf(target.string(), uid);
    }
    if (!change) continue;
    const auto kind =
        *change == AccountChange::owns ? LoginFileFinding::Kind::ownedByAccount : LoginFileFinding::Kind::writableByAccount;
    // stat follows links, so a link to a directory counts as a directory and gets the install
    // command.
    found.push_back({path, kind, S_ISDIR(info.st_mode)});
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
