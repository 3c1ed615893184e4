// Which file of a job the account can change, asked with the account's own
// rights: the check runs in a child process that has become an unprivileged
// user (root only).
#include "posix/login/tool_file_check.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/host_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
constexpr uid_t account = 65534;

// changeableToolFile as `account` sees it: the path, "" for none.
std::string askAsAccount(const fs::path& drive, const fs::path& tool, const fs::path& interpreter) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "<pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(account) != 0 || ::setuid(account) != 0) ::_exit(2);
    const auto found = changeableToolFile(drive.string(), tool.string(), interpreter.string(), account, "STARTUP.SV");
    const std::string answer = found.value_or("");
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "<child failed>";
}

TEST(ToolFileCheck, TheFirstFileTheAccountCanChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to ask as another account";
  struct Case {
    const char* title;
    std::function<void(const fs::path&)> open;
    std::string expected;  // relative to the scratch folder; "" none
  };
  const Case cases[] = {
      {"root's, 0755 and 0644, STARTUP.SV the account's", [](const fs::path&) {}, ""},
      {"the tool directory", [](const fs::path& t) { ::chmod((t / "c/SAVANTOR").c_str(), 0777); }, "c/SAVANTOR"},
      {"drive C", [](const fs::path& t) { ::chmod((t / "c").c_str(), 0777); }, "c"},
      {"not above drive C", [](const fs::path& t) { ::chmod(t.c_str(), 0777); }, ""},
      {"an entry", [](const fs::path& t) { ::chmod((t / "c/SAVANTOR/FULL.SV").c_str(), 0666); },
       "c/SAVANTOR/FULL.SV"},
      {"an entry the account owns, read-only",
       [](const fs::path& t) { ::chown((t / "c/SAVANTOR/BACKUP").c_str(), account, account); }, "c/SAVANTOR/BACKUP"},
      {"a link the account owns to a file of root's",
       [](const fs::path& t) {
         fs::create_symlink(t / "c/SAVANTOR/FULL.SV", t / "c/SAVANTOR/LINK.SV");
         ::lchown((t / "c/SAVANTOR/LINK.SV").c_str(), account, account);
       },
       "c/SAVANTOR/LINK.SV"},
      {"a link of root's to a file the account can write",
       [](const fs::path& t) {
         testing::writeFile(t / "open.sv", "", 0666);
         fs::create_symlink(t / "open.sv", t / "c/SAVANTOR/LINK.SV");
       },
       "c/SAVANTOR/LINK.SV"},
      {"the interpreter", [](const fs::path& t) { ::chmod((t / "bin/svcmd").c_str(), 0777); }, "bin/svcmd"},
      {"the interpreter's directory", [](const fs::path& t) { ::chmod((t / "bin").c_str(), 0777); }, "bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory temp;
    const fs::path t = temp.path();
    ::chmod(t.c_str(), 0755);
    for (const char* name : {"FULL.SV", "RESTORE.SV"}) testing::writeFile(t / "c/SAVANTOR" / name, "x", 0644);
    testing::writeFile(t / "c/SAVANTOR/BACKUP", "#!/bin/sh\n", 0555);
    testing::writeFile(t / "c/SAVANTOR/startup.sv", "", 0644);
    ::chown((t / "c/SAVANTOR/startup.sv").c_str(), account, account);  // STARTUP.SV, ignoring case
    testing::writeFile(t / "bin/svcmd", "", 0755);
    for (const fs::path& directory : {t / "c", t / "c/SAVANTOR", t / "bin"}) ::chmod(directory.c_str(), 0755);
    c.open(t);
    const std::string expected = c.expected.empty() ? "" : (t / c.expected).string();
    EXPECT_EQ(askAsAccount((t / "c").string() + "/", t / "c/SAVANTOR", t / "bin/svcmd"), expected);
  }
}

}  // namespace
}  // namespace svmenu
