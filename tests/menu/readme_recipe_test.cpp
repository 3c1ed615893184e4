// The README's set-up of an operator account, run as written: its shell
// blocks are taken from the README itself and run as root in a private
// mount namespace, where /etc, /usr/bin, /usr/share/doc, /srv, /home and
// /var/log are overlays of their own (private_etc.h), with the built svmenu
// and svcmd in /usr/bin as the package installs them and the demo drive where
// the package puts it. Then the operator logs in, as sshd's ForceCommand
// starts the menu, in a pseudo-terminal, and runs a backup and a restore.
// So the recipe can never drift from what works. Then the scheduled job, as
// the README's "Which account runs a scheduled job" gives it: the shipped
// unit with the README's drop-ins, started as systemd would start it
// (support/unit_start.h), as the operator on the operators' drive and as
// root on a drive of root's own laid out as the README shows.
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "support/host_fixture.h"
#include "support/dev_log_socket.h"
#include "support/private_dev.h"
#include "support/private_etc.h"
#include "support/pty_session.h"
#include "support/unit_start.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::PrivateEtc;
using testing::PtyOptions;
using testing::PtySession;
using testing::TempDirectory;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{60'000};
constexpr std::string_view operatorSection = "## An operator account whose login is the menu";
constexpr std::string_view accountSection = "#### Which account runs a scheduled job";

// The fenced blocks (FENCE, then "```") of a README section, from its heading
// to the next heading of its level or above, each line without the
// indentation of its block's fence, in order.
std::vector<std::string> blocksOf(std::string_view heading, std::string_view fence) {
  const std::string readme = testing::readFile(fs::path(SVMENU_SOURCE_DIR) / "README.md").value_or("");
  const std::size_t level = heading.find(' ');
  std::vector<std::string> blocks;
  bool inSection = false;
  bool inBlock = false;
  std::size_t indent = 0;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t text = line.find_first_not_of(' ');
    const std::string trimmed = text == std::string::npos ? "" : line.substr(text);
    if (!inBlock && line.starts_with('#')) {
      if (line == heading) {
        inSection = true;
        continue;
      }
      if (inSection && line.find_first_not_of('#') <= level) break;
    }
    if (!inSection) continue;
    if (!inBlock && trimmed.starts_with("```")) {
      inBlock = true;
      indent = text;
      if (trimmed == fence) blocks.emplace_back();
      else blocks.emplace_back("\x01");  // a block of another kind, dropped below
    } else if (inBlock && trimmed == "```") {
      inBlock = false;
    } else if (inBlock) {
      blocks.back() += (line.size() >= indent ? line.substr(indent) : std::string()) + "\n";
    }
  }
  std::erase_if(blocks, [](const std::string& block) { return block.starts_with('\x01'); });
  return blocks;
}

// The shell blocks of the README's operator section, as one script.
std::string recipeFromReadme() {
  std::string script;
  for (const std::string& block : blocksOf(operatorSection, "```sh")) script += block;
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

#ifdef SVCMD_BINARY

// The README's set-up, run as written, in a namespace of the test's own:
// SetUp runs the recipe, and a test that cannot run here is skipped.
class ReadmeRecipe : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string recipe = recipeFromReadme();
    ASSERT_NE(recipe.find("groupadd"), std::string::npos) << "no recipe in the README's operator section";
    auto made = PrivateEtc::make();
    if (auto* why = std::get_if<std::string>(&made)) GTEST_SKIP() << *why;
    etc_ = std::move(std::get<std::unique_ptr<PrivateEtc>>(made));
    for (const char* directory : {"/usr/bin", "/usr/share/doc", "/srv", "/home", "/var/log", "/var/mail"}) {
      if (fs::is_directory(directory)) etc_->overlay(directory);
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
      etc_->write("ssh/sshd_config", "Include /etc/ssh/sshd_config.d/*.conf\nKbdInteractiveAuthentication no\n"
                                     "UsePAM yes\nX11Forwarding yes\nPrintMotd no\nAcceptEnv LANG LC_*\n"
                                     "Subsystem sftp /usr/lib/openssh/sftp-server\n");
    }
    // The recipe makes both; on a host that has either, it cannot run as written.
    if (::getpwnam("operator") != nullptr) GTEST_SKIP() << "this host has an account named operator already";
    if (::getgrnam("operators") != nullptr) GTEST_SKIP() << "this host has a group named operators already";

    for (const char* name : {"sshd", "systemctl"}) {
      testing::writeFile(standIns() / name,
                         "#!/bin/sh\necho \"" + std::string(name) + " $*\" >> '" + calls().string() + "'\n", 0755);
    }
    testing::writeFile(work_.path() / "operator.pub", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAn0a7eO2u8M operator\n");
    testing::writeFile(work_.path() / "recipe.sh", recipe);
    const auto [status, output] = runScript(work_.path() / "recipe.sh", work_.path(), standIns());
    ASSERT_EQ(status, 0) << recipe << "---\n" << output;
    output_ = output;
  }

  fs::path standIns() const { return work_.path() / "stand-ins"; }
  fs::path calls() const { return work_.path() / "calls"; }

  TempDirectory work_;
  std::unique_ptr<PrivateEtc> etc_;
  std::string output_;  // what the recipe wrote
};

TEST_F(ReadmeRecipe, TheOperatorsSetUpWorksAsWritten) {
  const std::string& output = output_;
  // The check passed, and said so item by item.
  EXPECT_EQ(output.find("fault:"), std::string::npos) << output;
  EXPECT_NE(output.find("ok: C:\\SAVANTOR is /srv/dos/c/SAVANTOR"), std::string::npos) << output;
  EXPECT_NE(output.find("ok: operator's login shell is /usr/bin/svmenu"), std::string::npos) << output;
  EXPECT_NE(output.find("ok: operator can change none of the files that the jobs run"), std::string::npos) << output;
  EXPECT_NE(output.find("ok: operator can change none of its login's own files (the home /home/operator, ~/.ssh, "
                        "~/.ssh/authorized_keys, ~/.pam_environment)"),
            std::string::npos)
      << output;
  // sshd's file checked and sshd reloaded; the Match block is the file's end.
  EXPECT_EQ(testing::readFile(calls()), "sshd -t\nsystemctl reload ssh\n");
  const std::string config = testing::readFile("/etc/ssh/sshd_config").value_or("");
  EXPECT_TRUE(config.ends_with("\nMatch User operator\n    ForceCommand /usr/bin/svmenu\n    DisableForwarding yes\n"))
      << config;
  // Root's own jobs on this layout are refused: the operators write
  // STARTUP.SV, which the tool reads while it runs. The check says so and
  // why, and a job of root's is refused with a line that names it.
  testing::writeFile(work_.path() / "root.sh",
                     "status=0; /usr/bin/svmenu --check || status=$?; echo \"check $status\"\n"
                     "status=0; /usr/bin/svmenu --job 1 </dev/null || status=$?; echo \"job $status\"\n");
  const auto [rootStatus, rootOutput] = runScript(work_.path() / "root.sh", work_.path(), standIns());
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
}

// On the README's layout, `svmenu --check operator` fails as soon as one of
// the login's own files is the operator's, and names it with its fix.
TEST_F(ReadmeRecipe, TheCheckFailsOnALoginFileOfTheOperators) {
  const struct {
    const char* path;
    const char* fix;
  } files[] = {
      {"/home/operator", "install -d -o root -g root -m 0755 /home/operator"},
      {"/home/operator/.ssh", "install -d -o root -g root -m 0755 /home/operator/.ssh"},
      {"/home/operator/.ssh/authorized_keys",
       "chown root:root /home/operator/.ssh/authorized_keys && chmod 0644 /home/operator/.ssh/authorized_keys"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.path);
    const std::string script = std::string("chown operator '") + file.path + "'\n" +
                               "status=0; svmenu --check operator || status=$?\n" +
                               "chown root '" + file.path + "'\necho \"status $status\"\n";
    testing::writeFile(work_.path() / "check.sh", script);
    const auto [status, output] = runScript(work_.path() / "check.sh", work_.path(), standIns());
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("status 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find(std::string("fault: operator owns ") + file.path +
                          ", so operator could change what sshd gives its login: make it root's as the README's "
                          "set-up does: " + file.fix + "\n"),
              std::string::npos)
        << output;
  }
}

// The scheduled job, as the README's "Which account runs a scheduled job"
// says: the shipped unit with a drop-in of the README's, started as systemd
// starts it. As the operator (the first drop-in) on the operators' drive: a
// full backup, then the daily one, each with status 0 and its lines in the
// job log from --job, the archives the operator's. As root, on the drive of
// root's own that the README lays out and the second drop-in names: a full
// backup, root's.
TEST_F(ReadmeRecipe, TheScheduledJobRunsAsTheUnitStartsIt) {
  const std::vector<std::string> dropIns = blocksOf(accountSection, "```ini");
  const std::vector<std::string> scripts = blocksOf(accountSection, "```sh");
  ASSERT_EQ(dropIns.size(), 2u) << "the operator's drop-in, then root's";
  ASSERT_EQ(scripts.size(), 1u) << "the layout of root's drive";
  testing::writeFile(work_.path() / "root-drive.sh", scripts[0]);
  const auto [status, output] = runScript(work_.path() / "root-drive.sh", work_.path(), standIns());
  ASSERT_EQ(status, 0) << scripts[0] << "---\n" << output;

  std::string unit =
      testing::readFile(fs::path(SVMENU_SOURCE_DIR) / "packaging/systemd/svmenu-job@.service.in").value_or("");
  const std::string placeholder = "@SVMENU_UNIT_PROGRAM@";
  ASSERT_NE(unit.find(placeholder), std::string::npos);
  unit.replace(unit.find(placeholder), placeholder.size(), "/usr/bin/svmenu");
  const struct {
    std::string instance;
    std::string dropIn;
  } runs[] = {{"full", dropIns[0]}, {"daily", dropIns[0]}, {"full", dropIns[1]}};

  fs::create_directories(work_.path() / "scratch");
  const testing::PrivateDevRun run =
      testing::runWithPrivateDev(work_.path() / "scratch", [&](const testing::Reporter& report) {
        const std::optional<testing::DevLogSocket> logSocket = testing::DevLogSocket::bind();
        if (!logSocket) {
          report("fault", "cannot bind /dev/log");
          return 1;
        }
        for (std::size_t i = 0; i < std::size(runs); ++i) {
          const auto job = testing::startUnit(testing::readUnitStart({unit, runs[i].dropIn}, runs[i].instance));
          const std::optional<int> ended = job->waitForExit(patience);
          const std::string key = " " + std::to_string(i);
          report("status" + key, ended ? std::to_string(*ended) : "none");
          report("output" + key, job->output() + job->errors());
          for (const std::string& datagram : logSocket->datagrams()) {
            // "<14>Dec 25 20:43:01 svmenu[1234]: text": the text.
            const std::size_t text = datagram.find("]: ");
            report("log" + key, text == std::string::npos ? datagram : datagram.substr(text + 3));
          }
        }
        return 0;
      });
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  ASSERT_EQ(run.status, 0) << (run.report.contains("fault") ? run.report.at("fault").front() : "");
  const auto values = [&](const std::string& name) {
    return run.report.contains(name) ? run.report.at(name) : std::vector<std::string>{};
  };
  const struct {
    std::string start;  // the job log's start line
    std::string end;    // and the beginning of its end line
  } expected[] = {
      {"job 1 (FULL backup) started by operator from --job in /srv/dos/c/SAVANTOR"
       ", as the account's login (its login shell; argv did not mark it one)",
       "job 1 (FULL backup) from --job: BACKUP ended with status 0 after "},
      {"job 2 (DAILY backup) started by operator from --job in /srv/dos/c/SAVANTOR"
       ", as the account's login (its login shell; argv did not mark it one)",
       "job 2 (DAILY backup) from --job: BACKUP ended with status 0 after "},
      {"job 1 (FULL backup) started by root from --job in /srv/dos-root/c/SAVANTOR",
       "job 1 (FULL backup) from --job: BACKUP ended with status 0 after "},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const std::string key = " " + std::to_string(i);
    SCOPED_TRACE(runs[i].instance + " with\n" + runs[i].dropIn);
    const std::vector<std::string> output = values("output" + key);
    EXPECT_EQ(values("status" + key), std::vector<std::string>{"0"}) << (output.empty() ? "" : output.front());
    const std::vector<std::string> log = values("log" + key);
    std::string lines;
    for (const std::string& line : log) lines += line + "\n";
    EXPECT_NE(std::find(log.begin(), log.end(), expected[i].start), log.end()) << lines;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.starts_with(expected[i].end);
    })) << lines;
  }
  // Each job's archive, whose owner is the job's account.
  const passwd* account = ::getpwnam("operator");
  ASSERT_NE(account, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat("/srv/dos/c/BACKUPS/0001-FULL.TAR", &info), 0);
  EXPECT_EQ(info.st_uid, account->pw_uid);
  ASSERT_EQ(::stat("/srv/dos/c/BACKUPS/0002-DAILY.TAR", &info), 0);
  EXPECT_EQ(info.st_uid, account->pw_uid);
  ASSERT_EQ(::stat("/srv/dos-root/c/BACKUPS/0001-FULL.TAR", &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
}

#endif  // SVCMD_BINARY

// The manual page's LOGIN section sums the README's set-up up: every command
// of the recipe, every setting it writes and every line it adds to sshd's
// file is there too, as written (the page may join two on a line with ";").
// Comments and the `cat` lines that write the files are not commands of
// their own.
TEST(ReadmeRecipeInTheManual, TheManualsLoginSummaryHoldsEveryStep) {
  const std::string recipe = recipeFromReadme();
  ASSERT_NE(recipe.find("groupadd"), std::string::npos) << "no recipe in the README's operator section";
  const std::string page = testing::readFile(fs::path(SVMENU_SOURCE_DIR) / "man/svmenu.1.in").value_or("");
  const std::size_t start = page.find("\n.SH LOGIN\n");
  ASSERT_NE(start, std::string::npos) << "no LOGIN section in svmenu.1.in";
  std::string login = page.substr(start, page.find("\n.SH ", start + 1) - start);
  // The page's escapes, as they print.
  for (const auto& [escape, text] : std::vector<std::pair<std::string, std::string>>{
           {"\\-", "-"}, {"\\e", "\\"}, {"\\(aq", "'"}, {"\\(at", "@"}, {"\\(em", "--"}}) {
    for (std::size_t at; (at = login.find(escape)) != std::string::npos;) login.replace(at, escape.size(), text);
  }
  std::istringstream lines(recipe);
  int steps = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string step = line.substr(first);
    if (step.starts_with("#") || step.starts_with("cat ") || step == "EOF") continue;
    ++steps;
    EXPECT_NE(login.find(step), std::string::npos) << "svmenu(1)'s LOGIN section lacks the README's step\n  " << step;
  }
  EXPECT_GT(steps, 15);
}

}  // namespace
}  // namespace svmenu
