#include "posix/login/check_command.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/escaped_text.h"
#include "menu/job_request.h"
#include "posix/account_entry.h"
#include "posix/environment.h"
#include "posix/own_executable_path.h"

namespace svmenu {

namespace {

// Writes the lines; the status they give, or 1 when they could not be
// written (a check that says nothing must not look like one that passed).
int report(const std::vector<CheckLine>& lines) {
  for (const CheckLine& line : lines) {
    const std::string text = escapeControls(checkLineText(line)) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) break;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "svmenu: cannot write to standard output: %s\n", std::strerror(error));
    return 1;
  }
  return checkStatus(lines);
}

int usageError(const std::string& line) {
  std::fprintf(stderr, "svmenu: %s\n", escapeControls(line).c_str());
  return usageStatus;
}

// The check of a login of `name`, in a child with its uid, gid and groups.
int checkAsAccount(const std::string& name, const ToolLayout& layout, const std::string& ownPath) {
  const passwd* entry = ::getpwnam(name.c_str());
  if (entry == nullptr) return usageError("--check: no account named '" + name + "'");
  const uid_t uid = entry->pw_uid;
  const gid_t gid = entry->pw_gid;
  // The named entry itself: another name of the same uid may have another
  // login shell.
  const auto text = [](const char* field) { return std::string(field != nullptr ? field : ""); };
  const CheckedStart start{AccountEntry{name, text(entry->pw_dir), text(entry->pw_shell)}, true, true};
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    std::fprintf(stderr, "svmenu: --check: cannot start the check as %s: %s\n", escapeControls(name).c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (child == 0) {
    // The groups first, while this process may still set them; the user id
    // last, after which it can take nothing back.
    if (::initgroups(name.c_str(), gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::getuid() != uid ||
        ::geteuid() != uid) {
      std::fprintf(stderr, "svmenu: --check: cannot take the rights of %s: %s\n", escapeControls(name).c_str(),
                   std::strerror(errno));
      std::fflush(stderr);
      ::_exit(1);
    }
    const int status =
        report(checkSetup(layout, start, environmentEntries(), std::string(settingsFilePath), ownPath));
    std::fflush(nullptr);
    ::_exit(status);
  }
  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1;
}

}  // namespace

int runCheckCommand(const CheckRequest& request, const ToolLayout& layout, const std::string& ownPath) {
  if (request.account) {
    if (::geteuid() != 0)
      return usageError("--check " + *request.account +
                        ": only root can check another account; svmenu --check checks your own");
    return checkAsAccount(*request.account, layout, ownPath);
  }
  const uid_t uid = ::getuid();
  std::optional<AccountEntry> account = accountEntry(uid);
  if (!account) account = AccountEntry{"uid " + std::to_string(uid), {}, {}};
  const bool login = isThisProgram(account->shell, ownPath);
  const CheckedStart start{*account, login, false};
  return report(checkSetup(layout, start, environmentEntries(), std::string(settingsFilePath), ownPath));
}

}  // namespace svmenu
