// Which file of a job the account can change, asked with the account's own
// rights: the check runs in a child process that has become an unprivileged
// user (root only). And which file of root's job another account could
// change: by owner and mode (root only, to give files away).
#include "posix/login/tool_file_check.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>

#include "support/host_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
// The number serves as uid and gid alike. It needs no account entry, since setuid, setgid and
// chown take plain numbers.
constexpr uid_t account = 65534;

// changeableToolFile as `account` sees it: the path, "" for none.
std::string askAsAccount(const fs::path& drive, const fs::path& tool, const fs::path& interpreter) {
  // The answer is a path, which an exit status of eight bits cannot carry, and the child's memory
  // is its own, so it comes back through a pipe.
  int pipeFds[2];
  // The markers in angle brackets equal no path and are not empty, so a failed set-up shows as a
  // mismatch and not as "no file found".
  if (::pipe(pipeFds) != 0) return "<pipe>";
  // A child takes on the account because root cannot be regained after setuid, and the test still
  // needs root to build the next case's tree.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    // The order matters: once setuid has given up root, setgroups and setgid are refused. Clearing
    // the groups keeps root's supplementary ones from lending the child rights that the account
    // lacks.
    if (::setgroups(0, nullptr) != 0 || ::setgid(account) != 0 || ::setuid(account) != 0) ::_exit(2);
    static_cast<void>(drive);
    // This is the rule for an account at its login; root's jobs are asked about with (false, 0)
    // further down. The call belongs after the change of uid, because the answer depends on the
    // rights of the process that asks.
    const ToolFilePolicy policy = toolFilePolicyFor(true, account);
    const auto found =
        firstUnsafeToolFile(policy, toolFilePaths(policy, tool.string(), interpreter.string(), "STARTUP.SV"));
    // No finding becomes the empty string, the same spelling that Case::expected uses for none.
    const std::string answer = found ? found->path : "";
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  // The parent's copy of the write end is closed by now. Were it still open, the read below would
  // never see the end of the pipe after the child exits.
  std::string answer;
  char buffer[512];
  // Reading until the end comes before waitpid, so a child blocked on a full pipe could not leave
  // both processes waiting for each other.
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An empty answer counts only with exit status 0; otherwise a child that could not change its
  // uid (status 2) would pass for one that found nothing.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "<child failed>";
}

// Each case builds a layout that passes, opens one thing in it as root, and expects the check to
// name just that path.
TEST(ToolFileCheck, TheFirstFileTheAccountCanChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to ask as another account";
  struct Case {
    const char* title;
    // Makes the case's single change, given the scratch folder, after the common layout is
    // complete.
    std::function<void(const fs::path&)> open;
    std::string expected;  // relative to the scratch folder; "" none
  };
  // Two rows are easy to misread. BACKUP has mode 0555, yet counts as changeable once the account
  // owns it, because an owner can chmod its file. A root directory with mode 01777 passes, because
  // the sticky bit keeps the account from renaming or removing entries that are not its own.
  const Case cases[] = {
      {"root's, 0755 and 0644, STARTUP.SV the account's", [](const fs::path&) {}, ""},
      {"the tool directory", [](const fs::path& t) { ::chmod((t / "c/SAVANTOR").c_str(), 0777); }, "c/SAVANTOR"},
      {"drive C", [](const fs::path& t) { ::chmod((t / "c").c_str(), 0777); }, "c"},
      {"above drive C, on the way to the root", [](const fs::path& t) { ::chmod(t.c_str(), 0777); }, "."},
      {"a sticky directory of root's on the way",
       [](const fs::path& t) { ::chmod((t / "c").c_str(), 01777); }, ""},
      {"an entry", [](const fs::path& t) { ::chmod((t / "c/SAVANTOR/FULL.SV").c_str(), 0666); },
       "c/SAVANTOR/FULL.SV"},
      {"an entry the account owns, read-only",
       [](const fs::path& t) { ::chown((t / "c/SAVANTOR/BACKUP").c_str(), account, account); }, "c/SAVANTOR/BACKUP"},
      {"a link the account owns to a file of root's",
       [](const fs::path& t) {
         // The target stays root's with mode 0644, so only the link's owner is at issue. lchown is
         // needed for that: chown would follow the link and give FULL.SV away instead.
         fs::create_symlink(t / "c/SAVANTOR/FULL.SV", t / "c/SAVANTOR/LINK.SV");
         ::lchown((t / "c/SAVANTOR/LINK.SV").c_str(), account, account);
       },
       "c/SAVANTOR/LINK.SV"},
      {"a link of root's to a file the account can write",
       [](const fs::path& t) {
         // The link and its directory are root's here; the target's mode 0666 is what lets the
         // account in.
         testing::writeFile(t / "open.sv", "", 0666);
         // The finding carries the link's name in the tool directory, not the path of open.sv.
         fs::create_symlink(t / "open.sv", t / "c/SAVANTOR/LINK.SV");
       },
       "c/SAVANTOR/LINK.SV"},
      {"the interpreter", [](const fs::path& t) { ::chmod((t / "bin/svcmd").c_str(), 0777); }, "bin/svcmd"},
      {"the interpreter's directory", [](const fs::path& t) { ::chmod((t / "bin").c_str(), 0777); }, "bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new folder for each case keeps one case's change from showing up in the next.
    testing::TempDirectory temp;
    const fs::path t = temp.path();
    ::chmod(t.c_str(), 0755);
    for (const char* name : {"FULL.SV", "RESTORE.SV"}) testing::writeFile(t / "c/SAVANTOR" / name, "x", 0644);
    // No write bit at all, so the case that gives this file to the account tests ownership alone.
    testing::writeFile(t / "c/SAVANTOR/BACKUP", "#!/bin/sh\n", 0555);
    // The name is lower case on disk while the check is given "STARTUP.SV". The account owns this
    // file in every case, and the first case still expects no finding, so the exemption has to
    // match without regard to case.
    testing::writeFile(t / "c/SAVANTOR/startup.sv", "", 0644);
    ::chown((t / "c/SAVANTOR/startup.sv").c_str(), account, account);  // STARTUP.SV, ignoring case
    testing::writeFile(t / "bin/svcmd", "", 0755);
    // Set outright, so that the umask in force when the directories were made cannot leave one
    // writable and spoil the cases that expect none.
    for (const fs::path& directory : {t / "c", t / "c/SAVANTOR", t / "bin"}) ::chmod(directory.c_str(), 0755);
    // Runs last, or the chmod calls above would undo a case that opens a directory.
    c.open(t);
    // "." is handled apart because t / "." would end in "/.", which is not how the check spells
    // the folder.
    const std::string expected =
        c.expected.empty() ? "" : c.expected == "." ? t.string() : (t / c.expected).string();
    EXPECT_EQ(askAsAccount((t / "c").string() + "/", t / "c/SAVANTOR", t / "bin/svcmd"), expected);
  }
}

// Every directory above the tool directory up to the root, as written.
std::vector<std::string> upToTheRoot(const fs::path& path) {
  // For /x/c/SAVANTOR the result is /x/c/SAVANTOR, /x/c, /x and /, in that order: the starting
  // directory first and the root included.
  std::vector<std::string> paths;
  for (fs::path directory = path;; directory = directory.parent_path()) {
    paths.push_back(directory.string());
    // The root is its own parent, which ends the loop; the test follows the push so that the root
    // itself is kept.
    if (directory == directory.parent_path()) break;
  }
  return paths;
}

// An empty interpreter (COMSPEC= in the settings file) runs nothing, so
// there is nothing of it to look at: its start fails instead.
TEST(ToolFileCheck, AnEmptyInterpreterIsNoPath) {
  // Only the list of paths is compared, so this test needs neither root nor an account with uid
  // 1000.
  testing::TempDirectory temp;
  // Made canonical because directories behind a symbolic link are listed too; a link in the way to
  // the temporary folder would add paths that are not expected here.
  const fs::path t = fs::canonical(temp.path());
  testing::writeFile(t / "c/SAVANTOR/BACKUP", "#!/bin/sh\n", 0555);
  // The vectors are compared whole, so the order counts: the tool directory and those above it,
  // then the entries. An empty interpreter taken for a path would show up as an extra element.
  std::vector<std::string> expected = upToTheRoot(t / "c/SAVANTOR");
  expected.push_back((t / "c/SAVANTOR/BACKUP").string());
  EXPECT_EQ(toolFilePaths(toolFilePolicyFor(true, 1000), (t / "c/SAVANTOR").string(), "", "STARTUP.SV"), expected);
}

// What is looked at besides: where a symbolic link leads, and every
// directory above that; the setup file under root's rule, which the tool
// reads while it runs; and what svcmd's lookup goes through, on PATH too.
TEST(ToolFileCheck, LinksTheSetupFileAndThePathOfTheLookupAreLookedAt) {
  testing::TempDirectory temp;
  const fs::path t = fs::canonical(temp.path());
  fs::create_directories(t / "real/c/SAVANTOR");
  // The tool directory is named through this link, so both the spelling with c and the one with
  // real/c have to be looked at.
  fs::create_directory_symlink(t / "real/c", t / "c");
  testing::writeFile(t / "real/c/SAVANTOR/STARTUP.SV", "", 0644);
  testing::writeFile(t / "opt/path/BACKUP", "#!/bin/sh\n", 0755);
  const std::string tool = (t / "c/SAVANTOR").string();
  // The tool directory holds no BACKUP and the first PATH directory does not exist, so the lookup
  // has to go on to opt/path.
  const std::vector<std::string> lookedUp = lookedUpPaths({"BACKUP"}, (t / "none").string() + ":" + (t / "opt/path").string(), tool);
  // The tool directory comes before PATH, and the program follows the directory it was found in.
  // The missing directory stays in the list.
  EXPECT_EQ(lookedUp, (std::vector<std::string>{tool, (t / "none").string(), (t / "opt/path").string(),
                                                (t / "opt/path/BACKUP").string()}));
  // Compares spellings, not files: c and real/c are one directory on disk but two different
  // entries here.
  const auto has = [](const std::vector<std::string>& paths, const fs::path& path) {
    return std::find(paths.begin(), paths.end(), path.string()) != paths.end();
  };
  const std::vector<std::string> roots = toolFilePaths(toolFilePolicyFor(false, 0), tool, "", "STARTUP.SV", lookedUp);
  // The list covers the written path, the target of the link with t/real above it, the setup file,
  // and the lookup's paths with t/opt above them.
  for (const fs::path& path : {t / "c/SAVANTOR", t / "c", t / "real/c/SAVANTOR", t / "real/c", t / "real",
                               t / "c/SAVANTOR/STARTUP.SV", t / "opt/path/BACKUP", t / "opt/path", t / "opt",
                               t / "none"}) {
    EXPECT_TRUE(has(roots, path)) << path;
  }
  const std::vector<std::string> accounts =
      toolFilePaths(toolFilePolicyFor(true, 1000), tool, "", "STARTUP.SV", lookedUp);
  // The same arguments under the account's rule leave the setup file out, while links are still
  // followed.
  EXPECT_FALSE(has(accounts, t / "c/SAVANTOR/STARTUP.SV"));
  EXPECT_TRUE(has(accounts, t / "real/c"));
}

// The layout of the check above for root's jobs: everything root's and
// 0755 (files 0644, BACKUP 0555), STARTUP.SV 0644 in another group, the
// interpreter in bin/.
void rootsLayout(const fs::path& t) {
  ::chmod(t.c_str(), 0755);
  // No chown is needed for root's files: the tests that use this layout skip unless they run as
  // root, so what they create is root's.
  for (const char* name : {"FULL.SV", "RESTORE.SV"}) testing::writeFile(t / "c/SAVANTOR" / name, "x", 0644);
  testing::writeFile(t / "c/SAVANTOR/BACKUP", "#!/bin/sh\n", 0555);
  testing::writeFile(t / "c/SAVANTOR/startup.sv", "", 0644);
  ::chown((t / "c/SAVANTOR/startup.sv").c_str(), 0, account);  // STARTUP.SV, ignoring case
  ::chmod((t / "c/SAVANTOR/startup.sv").c_str(), 0644);
  testing::writeFile(t / "bin/svcmd", "", 0755);
  for (const fs::path& directory : {t / "c", t / "c/SAVANTOR", t / "bin"}) ::chmod(directory.c_str(), 0755);
}

// Owner and mode decide here, so the question is asked in the test's own process, without a child
// that changes its uid.
TEST(ToolFileCheck, TheFirstFileOfRootsJobThatAnotherAccountCouldChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another account";
  struct Case {
    const char* title;
    std::function<void(const fs::path&)> open;
    std::string expected;  // relative to the scratch folder; "" none
    std::string why;
  };
  // The reason follows the mode bits: 0775 gives "writable by group", 0757 "writable by others",
  // and 0777 both. In the first row STARTUP.SV belongs to another group but has mode 0644, so that
  // group cannot write it and nothing is found.
  const Case cases[] = {
      {"root's own layout", [](const fs::path&) {}, "", ""},
      // The tool reads its setup file while it runs.
      {"STARTUP.SV 0664 in the operators' group",
       [](const fs::path& t) { ::chmod((t / "c/SAVANTOR/startup.sv").c_str(), 0664); }, "c/SAVANTOR/startup.sv",
       "writable by group"},
      {"STARTUP.SV another account's",
       [](const fs::path& t) { ::chown((t / "c/SAVANTOR/startup.sv").c_str(), account, account); },
       "c/SAVANTOR/startup.sv", "owned by another account"},
      {"BACKUP owned by another account",
       [](const fs::path& t) { ::chown((t / "c/SAVANTOR/BACKUP").c_str(), account, 0); }, "c/SAVANTOR/BACKUP",
       "owned by another account"},
      {"the tool directory writable by group", [](const fs::path& t) { ::chmod((t / "c/SAVANTOR").c_str(), 0775); },
       "c/SAVANTOR", "writable by group"},
      {"the tool directory in another account's hands",
       [](const fs::path& t) { ::chown((t / "c/SAVANTOR").c_str(), account, 0); }, "c/SAVANTOR",
       "owned by another account"},
      {"drive C's directory writable by others", [](const fs::path& t) { ::chmod((t / "c").c_str(), 0757); }, "c",
       "writable by others"},
      {"above drive C, on the way to the root", [](const fs::path& t) { ::chmod(t.c_str(), 0777); }, ".",
       "writable by group and others"},
      {"a sticky directory of root's on the way", [](const fs::path& t) { ::chmod((t / "c").c_str(), 01777); }, "",
       ""},
      {"an entry writable by group and others",
       [](const fs::path& t) { ::chmod((t / "c/SAVANTOR/FULL.SV").c_str(), 0666); }, "c/SAVANTOR/FULL.SV",
       "writable by group and others"},
      {"a subdirectory the operators write",
       [](const fs::path& t) {
         // The job's tool does not run a directory, but an entry of the tool directory is checked
         // whatever its kind: 0770 with the account's group is refused.
         fs::create_directory(t / "c/SAVANTOR/OUT");
         ::chown((t / "c/SAVANTOR/OUT").c_str(), 0, account);
         ::chmod((t / "c/SAVANTOR/OUT").c_str(), 0770);
       },
       "c/SAVANTOR/OUT", "writable by group"},
      {"a link owned by another account",
       [](const fs::path& t) {
         fs::create_symlink(t / "c/SAVANTOR/FULL.SV", t / "c/SAVANTOR/LINK.SV");
         ::lchown((t / "c/SAVANTOR/LINK.SV").c_str(), account, account);
       },
       "c/SAVANTOR/LINK.SV", "owned by another account"},
      {"a link of root's to a file of another account's",
       [](const fs::path& t) {
         // Mode 0644 lets only the owner write, so the target's owner is the whole reason, and the
         // text says that it lies behind the link.
         testing::writeFile(t / "theirs", "", 0644);
         ::chown((t / "theirs").c_str(), account, account);
         fs::create_symlink(t / "theirs", t / "c/SAVANTOR/RESTORE.COM");
       },
       "c/SAVANTOR/RESTORE.COM", "points to a file owned by another account"},
      {"a link of root's to a file of root's", [](const fs::path& t) {
         // Linux shows a symbolic link's own mode as 0777. This case fails if those bits are taken
         // for write permission.
         fs::create_symlink(t / "c/SAVANTOR/FULL.SV", t / "c/SAVANTOR/LINK.SV");
       }, "", ""},
      {"the interpreter owned by another account",
       [](const fs::path& t) { ::chown((t / "bin/svcmd").c_str(), account, account); }, "bin/svcmd",
       "owned by another account"},
      {"the interpreter's directory writable by others", [](const fs::path& t) { ::chmod((t / "bin").c_str(), 0777); },
       "bin", "writable by group and others"},
      {"the interpreter's directory writable by others alone",
       [](const fs::path& t) { ::chmod((t / "bin").c_str(), 0757); }, "bin", "writable by others"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory temp;
    const fs::path t = temp.path();
    rootsLayout(t);
    c.open(t);
    const ToolFilePolicy policy = toolFilePolicyFor(false, 0);
    const auto found = firstUnsafeToolFile(
        policy, toolFilePaths(policy, (t / "c/SAVANTOR").string(), (t / "bin/svcmd").string(), "STARTUP.SV"));
    if (c.expected.empty()) {
      // Path and reason are joined so that an unexpected finding is printed in full when the
      // comparison fails.
      EXPECT_EQ(found.has_value() ? found->path + ": " + found->why : "", "");
    } else {
      // Stops the test before the empty optional would be dereferenced; the cases after it are
      // then not run.
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->path, c.expected == "." ? t.string() : (t / c.expected).string());
      EXPECT_EQ(found->why, c.why);
    }
  }
}

// Who runs the menu, and how, decides which check there is.
TEST(ToolFileCheck, RootsCheckInEveryStartTheAccountsAtALogin) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another account";
  testing::TempDirectory temp;
  const fs::path t = temp.path();
  rootsLayout(t);
  ::chown((t / "c/SAVANTOR/BACKUP").c_str(), account, 0);
  const MenuSettings settings{{(t / "c").string()}, Setting{(t / "bin/svcmd").string()}, {}};
  const std::string tool = (t / "c/SAVANTOR").string();
  const std::string interpreter = (t / "bin/svcmd").string();
  // With uid 0 the finding has to be the same whether or not the start is a login.
  for (const bool login : {false, true}) {
    SCOPED_TRACE(login ? "a login" : "no login");
    const ToolFileGuard guard = toolFileGuardFor(login, 0, "STARTUP.SV");
    ASSERT_TRUE(guard);
    // The identity is read from the tool directory itself, so it matches and BACKUP's owner is the
    // only ground for refusal.
    const auto found = guard(JobFiles{settings, tool, interpreter, "BACKUP", identityOf(tool)});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, (t / "c/SAVANTOR/BACKUP").string());
    EXPECT_EQ(found->why, "owned by another account");
  }
  // For another uid the login decides: there is a guard at a login and an empty one otherwise.
  EXPECT_TRUE(toolFileGuardFor(true, account, "STARTUP.SV"));
  EXPECT_FALSE(toolFileGuardFor(false, account, "STARTUP.SV"));
}

}  // namespace
}  // namespace svmenu

namespace svmenu {
namespace {

// What the guard checks by name must be the directory the job changed into
// and locked (its descriptor's device and inode): a directory swapped in
// under the name in between is refused, under either rule.
TEST(ToolFileCheck, TheDirectoryTheJobHoldsMustBeTheOneChecked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for files of root's";
  testing::TempDirectory temp;
  const fs::path t = temp.path();
  rootsLayout(t);
  // A second directory has a device and inode pair of its own, which stands in for the directory
  // of a swap without renaming anything.
  fs::create_directories(t / "elsewhere");
  const MenuSettings settings{{(t / "c").string()}, Setting{(t / "bin/svcmd").string()}, {}};
  const std::string tool = (t / "c/SAVANTOR").string();
  const std::string interpreter = (t / "bin/svcmd").string();
  const ToolFileGuard guard = toolFileGuardFor(false, 0, "STARTUP.SV");
  // With the matching identity this layout passes, so the refusals below can come only from the
  // identity held.
  EXPECT_EQ(guard(JobFiles{settings, tool, interpreter, "BACKUP", identityOf(tool)}), std::nullopt);
  // The second value is no identity at all: not knowing which directory the job holds is refused
  // just like holding a different one.
  for (const std::optional<FileIdentity>& held : {identityOf((t / "elsewhere").string()), std::optional<FileIdentity>()}) {
    const auto found = guard(JobFiles{settings, tool, interpreter, "BACKUP", held});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->changer, UnsafeToolFile::Changer::anotherAccount);
    // The path reported is the name that was checked, not the directory held.
    EXPECT_EQ(found->path, tool);
    EXPECT_EQ(found->why, "replaced by another directory after the job changed into it");
  }
}

}  // namespace
}  // namespace svmenu
