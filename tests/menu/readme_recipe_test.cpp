// The README's set-up of an operator account, run as written: its shell
// blocks are taken from the README itself and run as root in a private
// mount namespace, where /etc, /usr/bin, /usr/share/doc, /srv, /home and
// /var/log are overlays of their own (private_etc.h), with the built svmenu
// and svcmd in /usr/bin as the package installs them and the demo drive where
// the package puts it. Then the operator logs in, as sshd's ForceCommand
// starts the menu, in a pseudo-terminal, and runs a backup and a restore.
// So the recipe can never drift from what works.
//
// sshd and the service manager do not run here: stand-ins for `sshd` and
// `systemctl` note how they were called, and the sshd configuration is
// looked at as a file.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "support/host_fixture.h"
#include "support/private_etc.h"
#include "support/pty_session.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::PrivateEtc;
using testing::PtyOptions;
using testing::PtySession;
using testing::TempDirectory;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{60'000};
constexpr std::string_view section = "## An operator account whose login is the menu";

// The shell blocks (```sh) of the README's operator section, each line
// without the indentation of its block's fence, in order.
std::string recipeFromReadme() {
  const std::string readme = testing::readFile(fs::path(SVMENU_SOURCE_DIR) / "README.md").value_or("");
  const std::size_t start = readme.find(std::string(section) + "\n");
  if (start == std::string::npos) return {};
  const std::size_t end = readme.find("\n## ", start + section.size());
  std::string script;
  bool inBlock = false;
  std::size_t indent = 0;
  std::size_t at = start;
  while (at < end) {
    std::size_t next = readme.find('\n', at);
    if (next == std::string::npos || next > end) next = end;
    const std::string line = readme.substr(at, next - at);
    at = next + 1;
    const std::size_t text = line.find_first_not_of(' ');
    const std::string trimmed = text == std::string::npos ? "" : line.substr(text);
    if (!inBlock && trimmed == "```sh") {
      inBlock = true;
      indent = text;
    } else if (inBlock && trimmed == "```") {
      inBlock = false;
    } else if (inBlock) {
      script += (line.size() >= indent ? line.substr(indent) : std::string()) + "\n";
    }
  }
  return script;
}

// Runs the script with /bin/sh as root, in `directory`; its status, and what
// it wrote to standard output and error.
std::pair<int, std::string> runScript(const fs::path& script, const fs::path& directory, const fs::path& standIns) {
  std::FILE* output = std::tmpfile();
  // root's environment at a root shell, the stand-ins first on its PATH.
  const std::string path =
      "PATH=" + standIns.string() + ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  const char* environment[] = {"HOME=/root", "LANG=C", "LC_ALL=C", path.c_str(), nullptr};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::fileno(output), 1);
    ::dup2(::fileno(output), 2);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execle("/bin/sh", "sh", "-eu", script.c_str(), static_cast<char*>(nullptr), const_cast<char**>(environment));
    ::_exit(127);
  }
  int waitStatus = 0;
  ::waitpid(pid, &waitStatus, 0);
  std::string text;
  std::rewind(output);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;) text.append(buffer, got);
  std::fclose(output);
  return {WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1, text};
}

TEST(ReadmeRecipe, TheOperatorsSetUpWorksAsWritten) {
#ifndef SVCMD_BINARY
  GTEST_SKIP() << "no svcmd built";
#else
  const std::string recipe = recipeFromReadme();
  ASSERT_NE(recipe.find("groupadd"), std::string::npos) << "no recipe in the README's operator section";
  auto made = PrivateEtc::make();
  if (auto* why = std::get_if<std::string>(&made)) GTEST_SKIP() << *why;
  PrivateEtc& etc = *std::get<std::unique_ptr<PrivateEtc>>(made);
  for (const char* directory : {"/usr/bin", "/usr/share/doc", "/srv", "/home", "/var/log", "/var/mail"}) {
    if (fs::is_directory(directory)) etc.overlay(directory);
  }
  // What the package installs.
  for (const char* program : {SVMENU_BINARY, SVCMD_BINARY}) {
    const fs::path target = fs::path("/usr/bin") / fs::path(program).filename();
    fs::copy_file(program, target, fs::copy_options::overwrite_existing);
    ::chmod(target.c_str(), 0755);
  }
  const fs::path examples = "/usr/share/doc/svmenu/examples";
  fs::create_directories(examples);
  fs::copy(fs::path(SVMENU_SOURCE_DIR) / "examples" / "drive-c", examples / "drive-c", fs::copy_options::recursive);
  // An sshd configuration as the openssh-server package leaves it.
  if (!fs::exists("/etc/ssh/sshd_config")) {
    fs::create_directories("/etc/ssh");
    etc.write("ssh/sshd_config", "Include /etc/ssh/sshd_config.d/*.conf\nKbdInteractiveAuthentication no\n"
                                 "UsePAM yes\nX11Forwarding yes\nPrintMotd no\nAcceptEnv LANG LC_*\n"
                                 "Subsystem sftp /usr/lib/openssh/sftp-server\n");
  }
  // The recipe makes both; on a host that has either, it cannot run as written.
  if (::getpwnam("operator") != nullptr) GTEST_SKIP() << "this host has an account named operator already";
  if (::getgrnam("operators") != nullptr) GTEST_SKIP() << "this host has a group named operators already";

  TempDirectory work;
  const fs::path standIns = work.path() / "stand-ins";
  const fs::path calls = work.path() / "calls";
  for (const char* name : {"sshd", "systemctl"}) {
    testing::writeFile(standIns / name, "#!/bin/sh\necho \"" + std::string(name) + " $*\" >> '" + calls.string() + "'\n",
                       0755);
  }
  testing::writeFile(work.path() / "operator.pub", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAn0a7eO2u8M operator\n");
  testing::writeFile(work.path() / "recipe.sh", recipe);
  const auto [status, output] = runScript(work.path() / "recipe.sh", work.path(), standIns);
  ASSERT_EQ(status, 0) << recipe << "---\n" << output;

  // The check passed, and said so item by item.
  EXPECT_EQ(output.find("fault:"), std::string::npos) << output;
  EXPECT_NE(output.find("ok: C:\\SAVANTOR is /srv/dos/c/SAVANTOR"), std::string::npos) << output;
  EXPECT_NE(output.find("ok: operator's login shell is /usr/bin/svmenu"), std::string::npos) << output;
  EXPECT_NE(output.find("ok: operator can change none of the files that the jobs run"), std::string::npos) << output;
  // sshd's file checked and sshd reloaded; the Match block is the file's end.
  EXPECT_EQ(testing::readFile(calls), "sshd -t\nsystemctl reload ssh\n");
  const std::string config = testing::readFile("/etc/ssh/sshd_config").value_or("");
  EXPECT_TRUE(config.ends_with("\nMatch User operator\n    ForceCommand /usr/bin/svmenu\n    DisableForwarding yes\n"))
      << config;
  // Root's own jobs on this layout are refused: the operators write
  // STARTUP.SV, which the tool reads while it runs. The check says so and
  // why, and a job of root's is refused with a line that names it.
  testing::writeFile(work.path() / "root.sh",
                     "status=0; /usr/bin/svmenu --check || status=$?; echo \"check $status\"\n"
                     "status=0; /usr/bin/svmenu --job 1 </dev/null || status=$?; echo \"job $status\"\n");
  const auto [rootStatus, rootOutput] = runScript(work.path() / "root.sh", work.path(), standIns);
  ASSERT_EQ(rootStatus, 0) << rootOutput;
  EXPECT_NE(rootOutput.find("fault: /srv/dos/c/SAVANTOR/STARTUP.SV is writable by group, so every job of root's is "
                            "refused: the tool reads its setup file while it runs"),
            std::string::npos)
      << rootOutput;
  EXPECT_NE(rootOutput.find("check 1\n"), std::string::npos) << rootOutput;
  EXPECT_NE(rootOutput.find("svmenu: The job was not started: another account could change "
                            "/srv/dos/c/SAVANTOR/STARTUP.SV (writable by group).\njob 1\n"),
            std::string::npos)
      << rootOutput;
  EXPECT_FALSE(fs::exists("/srv/dos/c/BACKUPS/0001-FULL.TAR"));

  // The key is root's, in a home that is root's.
  struct stat info {};
  ASSERT_EQ(::stat("/home/operator/.ssh/authorized_keys", &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  ASSERT_EQ(::stat("/home/operator", &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  // The operator logs in: sshd's ForceCommand runs the login shell with -c.
  const passwd* account = ::getpwnam("operator");
  ASSERT_NE(account, nullptr);
  const uid_t uid = account->pw_uid;
  const gid_t gid = account->pw_gid;
  PtyOptions options;
  options.program = "/usr/bin/svmenu";
  options.runAs = std::make_pair(uid, gid);
  options.workingDirectory = "/home/operator";
  options.environment = {{"HOME", "/home/operator"}, {"USER", "operator"}, {"LOGNAME", "operator"},
                         {"SHELL", "/usr/bin/svmenu"}, {"PATH", "/usr/local/bin:/usr/bin:/bin"},
                         {"SVMENU_DRIVE_C", std::nullopt}, {"COMSPEC", std::nullopt}};
  auto session = PtySession::start({"svmenu", "-c", "/usr/bin/svmenu"}, std::move(options));
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  // A full backup: the demo tool says what it did and waits for Enter.
  session->send("1");
  ASSERT_TRUE(session->waitUntil(testing::anyRowShows("Press Enter to return to the menu."), patience))
      << session->screenText();
  EXPECT_TRUE(session->waitUntil(testing::anyRowShows("SAVANTOR BACKUP: done."), patience)) << session->screenText();
  session->send("\r");
  ASSERT_TRUE(session->waitUntil(
      [](const testing::EmulatedTerminal& s) { return s.bells() >= 2 && s.rowText(22).find(prompt) != std::string::npos; },
      patience))
      << session->screenText();
  ASSERT_EQ(::stat("/srv/dos/c/BACKUPS/0001-FULL.TAR", &info), 0);
  EXPECT_EQ(info.st_uid, uid);
  // The restore of it.
  session->send("4");
  ASSERT_TRUE(session->waitUntil(testing::anyRowShows("Press Enter to return to the menu."), patience))
      << session->screenText();
  session->send("\r");
  ASSERT_TRUE(session->waitUntil(
      [](const testing::EmulatedTerminal& s) { return s.bells() >= 4 && s.rowText(22).find(prompt) != std::string::npos; },
      patience))
      << session->screenText();
  EXPECT_TRUE(fs::is_regular_file("/srv/dos/c/RESTORED/DATA/ACCOUNTS.CSV"));
  session->send("5");
  EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
#endif
}

}  // namespace
}  // namespace svmenu
