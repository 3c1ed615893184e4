// Programs run through svcmd: where they are found, what they are given, and
// how their end is passed on. Stand-in programs are small sh scripts that
// print who they are and the arguments they got, one per line.
#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include "support/host_fixture.h"
#include "svcmd/child_process.h"
#include "posix/program_lookup.h"

namespace svmenu::svcmd {
namespace {

namespace fs = std::filesystem;

// A stand-in that prints "ID" and then "[argument]" for each argument.
void standIn(const fs::path& path, const std::string& id) {
  // The id is pasted between single quotes in the script, so it must hold none itself. Arguments
  // are printed as data for %s, so a backslash or percent sign in one comes out as it was
  // received.
  testing::writeFile(path,
                     "#!/bin/sh\n"
                     "printf '%s\\n' '" + id + "'\n"
                     "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n",
                     0755);
}

struct LookupCase {
  std::string title;
  // Stand-ins by place ("cwd/NAME", "bin1/NAME", "bin2/NAME"); the id they
  // print is their place. A place ending in "!" is made not executable.
  std::vector<std::string> programs;
  std::string word;
  std::string found;  // the id printed, or "" for nothing found
};

// Rows are tried in a fresh directory with bin1 before bin2 on the search path. With the word
// "Tool" and both TOOL and tool in cwd, neither is an exact match and the two are ambiguous, so
// the lookup moves on to bin1/Tool.com. With TOOL not executable beside an executable tool, the
// exact name loses and tool is taken. Rows that hold two names differing only in case need a
// case-sensitive file system.
TEST(ProgramLookup, CurrentDirectoryThenPathWithSuffixesInOrder) {
  const std::vector<LookupCase> cases = {
      {"the current directory before PATH", {"cwd/TOOL.BAT", "bin1/TOOL"}, "TOOL", "cwd/TOOL.BAT"},
      {"the bare name first", {"cwd/TOOL.BAT", "cwd/TOOL.EXE", "cwd/TOOL.COM", "cwd/TOOL"}, "TOOL", "cwd/TOOL"},
      {".COM before .EXE", {"cwd/TOOL.BAT", "cwd/TOOL.EXE", "cwd/TOOL.COM"}, "TOOL", "cwd/TOOL.COM"},
      {".EXE before .BAT", {"cwd/TOOL.BAT", "cwd/TOOL.EXE"}, "TOOL", "cwd/TOOL.EXE"},
      {".BAT last", {"cwd/TOOL.BAT"}, "TOOL", "cwd/TOOL.BAT"},
      {"the word in any case", {"cwd/backup"}, "BACKUP", "cwd/backup"},
      {"the suffix in any case", {"cwd/Tool.Exe"}, "tOOL", "cwd/Tool.Exe"},
      {"a word with its suffix", {"cwd/TOOL.EXE", "cwd/TOOL.COM"}, "tool.exe", "cwd/TOOL.EXE"},
      {"PATH in its order", {"bin2/TOOL", "bin1/TOOL.BAT"}, "TOOL", "bin1/TOOL.BAT"},
      {"found in a later PATH directory", {"bin2/tool"}, "TOOL", "bin2/tool"},
      {"the exact name wins", {"cwd/TOOL", "cwd/tool"}, "tool", "cwd/tool"},
      {"two case-blind candidates name nothing", {"cwd/TOOL", "cwd/tool", "bin1/Tool.com"}, "Tool", "bin1/Tool.com"},
      {"a file that is not executable is passed over", {"cwd/TOOL!", "bin1/TOOL"}, "TOOL", "bin1/TOOL"},
      {"a plain file beside a program of another case", {"cwd/TOOL!", "cwd/tool"}, "TOOL", "cwd/tool"},
      {"nothing", {"cwd/OTHER"}, "TOOL", ""},
      {"no path", {"cwd/TOOL", "bin1/TOOL"}, "./TOOL", ""},
      {"no path through PATH", {"bin1/TOOL"}, "bin1/TOOL", ""},
      {"no DOS path", {"bin1/TOOL"}, "bin1\\TOOL", ""},
      {"no drive", {"cwd/TOOL"}, "C:TOOL", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory scratch;
    // All three directories exist even when a row leaves them empty, so a row tests the names in
    // them and not a missing directory.
    for (const auto& place : {"cwd", "bin1", "bin2"}) fs::create_directories(scratch / place);
    // Taken by value because the "!" mark is cut off before the name is used as a file name and
    // id.
    for (std::string program : c.programs) {
      const bool runnable = !program.ends_with('!');
      if (!runnable) program.pop_back();
      standIn(scratch / program, program);
      // standIn writes the file with mode 0755, so the execute bits have to be removed afterwards.
      if (!runnable) chmod((scratch / program).c_str(), 0644);
    }
    const std::string searchPath = (scratch / "bin1").string() + ":" + (scratch / "bin2").string();
    // The current directory is passed in, so the test process need not change its own.
    const auto path = findProgram(c.word, searchPath, (scratch / "cwd").string());
    if (c.found.empty()) {
      EXPECT_EQ(path, std::nullopt);
    } else {
      // The result must carry the name as it is on disk, not as typed: "tOOL" has to give
      // cwd/Tool.Exe.
      EXPECT_EQ(path, (scratch / c.found).string());
    }
  }
}

// Where no program is found, the first plain file of the name that may not
// be run, in the same order; a program anywhere comes before it.
TEST(ProgramLookup, APlainFileThatMayNotRunIsFoundWhenNoProgramIs) {
  using Result = ProgramLookup::Result;
  // Directory order outranks suffix order for plain files too: cwd/BACKUP.BAT is reported before
  // bin1/BACKUP.EXE, although .EXE precedes .BAT within one directory. A runnable bin2/BACKUP
  // still beats a plain cwd/BACKUP, so the search cannot stop at the first plain file.
  const struct {
    std::string title;
    std::vector<std::string> programs;  // as in the table above
    std::vector<std::string> directories;
    std::string word;
    Result result;
    // Written with the same "!" mark as in programs, or empty where nothing is found.
    std::string path;
  } cases[] = {
      {"a plain file in the current directory", {"cwd/BACKUP!"}, {}, "BACKUP", Result::notRunnable, "cwd/BACKUP!"},
      {"in any case, with a suffix", {"cwd/backup.bat!"}, {}, "BACKUP", Result::notRunnable, "cwd/backup.bat!"},
      {"on PATH", {"bin2/BACKUP!"}, {}, "BACKUP", Result::notRunnable, "bin2/BACKUP!"},
      {"the first in the lookup's order", {"bin1/BACKUP.EXE!", "cwd/BACKUP.BAT!"}, {}, "BACKUP", Result::notRunnable,
       "cwd/BACKUP.BAT!"},
      {"a program on PATH comes first", {"cwd/BACKUP!", "bin2/BACKUP"}, {}, "BACKUP", Result::found, "bin2/BACKUP"},
      {"a directory is no such file", {}, {"cwd/BACKUP"}, "BACKUP", Result::notFound, ""},
      {"nor is a path", {"cwd/BACKUP!"}, {}, "./BACKUP", Result::notFound, ""},
      {"nothing of the name", {"cwd/RESTORE!"}, {}, "BACKUP", Result::notFound, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory scratch;
    for (const auto& place : {"cwd", "bin1", "bin2"}) fs::create_directories(scratch / place);
    for (const std::string& directory : c.directories) fs::create_directories(scratch / directory);
    for (std::string program : c.programs) {
      const bool runnable = !program.ends_with('!');
      if (!runnable) program.pop_back();
      standIn(scratch / program, program);
      if (!runnable) chmod((scratch / program).c_str(), 0644);
    }
    const std::string searchPath = (scratch / "bin1").string() + ":" + (scratch / "bin2").string();
    const ProgramLookup lookup = lookUpProgram(c.word, searchPath, (scratch / "cwd").string());
    EXPECT_EQ(lookup.result, c.result);
    // The mark belongs to the table alone; the file on disk was made without it.
    std::string path = c.path;
    if (path.ends_with('!')) path.pop_back();
    // An empty path is compared as an empty string, since joining it to the scratch directory
    // would give that directory with a trailing slash.
    EXPECT_EQ(lookup.path, path.empty() ? std::string() : (scratch / path).string());
    // findProgram has to agree with the full lookup: it gives a path for a runnable program and
    // nothing for a plain file, so its callers cannot mistake one for the other.
    EXPECT_EQ(findProgram(c.word, searchPath, (scratch / "cwd").string()).has_value(), c.result == Result::found);
  }
}

// The directory cwd/TOOL matches the word exactly and /nonexistent cannot be read, yet neither
// ends the search, which goes on to bin/TOOL.COM. The later calls leave that bin directory out, or
// give an empty word, and so find nothing.
TEST(ProgramLookup, DirectoriesAndMissingPathEntriesAreNoPrograms) {
  testing::TempDirectory scratch;
  fs::create_directories(scratch / "cwd/TOOL");
  fs::create_directories(scratch / "bin");
  standIn(scratch / "bin/TOOL.COM", "bin");
  const std::string cwd = (scratch / "cwd").string();
  EXPECT_EQ(findProgram("TOOL", "/nonexistent:" + (scratch / "bin").string(), cwd), (scratch / "bin/TOOL.COM").string());
  EXPECT_EQ(findProgram("TOOL", std::nullopt, cwd), std::nullopt);  // no PATH: the current directory alone
  EXPECT_EQ(findProgram("TOOL", "", cwd), std::nullopt);
  EXPECT_EQ(findProgram("TOOL", "::", cwd), std::nullopt);
  EXPECT_EQ(findProgram("", (scratch / "bin").string(), cwd), std::nullopt);
}

#ifdef SVCMD_BINARY

// Runs the built binary from `directory` with /C before the given arguments. Tests that pass no
// search path put what they run in that directory, where it is found without PATH.
testing::ChildResult runSvcmd(const fs::path& directory, std::vector<std::string> afterSwitch,
                              std::optional<std::string> searchPath) {
  testing::ChildRun run;
  run.arguments = {SVCMD_BINARY, "/C"};
  run.arguments.insert(run.arguments.end(), afterSwitch.begin(), afterSwitch.end());
  run.directory = directory;
  run.environment["PATH"] = searchPath;
  return testing::runChild(run);
}

// The local file matches only by ignoring case and adding a suffix, while the one on PATH has the
// exact name; the directory still decides.
TEST(ProgramStart, TheCurrentDirectoryComesBeforePath) {
  testing::TempDirectory scratch;
  standIn(scratch / "tool/backup.bat", "in the tool directory");
  standIn(scratch / "bin/BACKUP", "on PATH");
  const auto result = runSvcmd(scratch / "tool", {"BACKUP"}, (scratch / "bin").string());
  EXPECT_EQ(result.out, "in the tool directory\n");
  EXPECT_EQ(result.exitStatus(), 0);
}

// The value splits into two empty components, bin, and one more empty one. The working directory
// holds no program, so the output shows that the empty components neither match nor cut the search
// short.
TEST(ProgramStart, EmptyPathComponentsAddNothing) {
  testing::TempDirectory scratch;
  fs::create_directories(scratch / "tool");
  standIn(scratch / "bin/TOOL", "on PATH");
  const auto result = runSvcmd(scratch / "tool", {"tool"}, "::" + (scratch / "bin").string() + ":");
  EXPECT_EQ(result.out, "on PATH\n");
}

// Words are split at blanks alone, so quotes do not group: "a b" arrives as two arguments, each
// keeping its quote character. Had a shell seen the line, tee and the redirection would have left
// files x and y behind.
TEST(ProgramStart, WordsArriveLiterallyAsArguments) {
  testing::TempDirectory scratch;
  standIn(scratch / "ARGS", "ARGS");
  const auto result = runSvcmd(scratch.path(),
                               {"args ; $(echo hi) * \"a b\" 'c' | tee x > y && `id` $HOME %PATH% \\n"},
                               std::nullopt);
  EXPECT_EQ(result.out,
            "ARGS\n[;]\n[$(echo]\n[hi)]\n[*]\n[\"a]\n[b\"]\n['c']\n[|]\n[tee]\n[x]\n[>]\n[y]\n[&&]\n[`id`]\n"
            "[$HOME]\n[%PATH%]\n[\\n]\n");
  EXPECT_EQ(result.exitStatus(), 0);
  // No redirection happened, and no word was expanded against the directory.
  EXPECT_EQ(testing::treeOf(scratch.path()), (std::map<std::string, std::string>{{"ARGS", testing::readFile(scratch / "ARGS").value()}}));
}

// The boundaries between the caller's arguments do not survive: "two  three" is one argument to
// svcmd but becomes two words, and its double blank yields no empty word between them.
TEST(ProgramStart, ArgumentsAfterTheSwitchAreJoinedThenSplit) {
  testing::TempDirectory scratch;
  standIn(scratch / "ARGS", "ARGS");
  const auto result = runSvcmd(scratch.path(), {"ARGS", "one", "two  three", "$(id)"}, std::nullopt);
  EXPECT_EQ(result.out, "ARGS\n[one]\n[two]\n[three]\n[$(id)]\n");
}

struct StatusCase {
  // The shell command that forms the script's last line and so decides how it ends.
  std::string body;
  int status;  // exit status, or -signal
};

// The sign of the expected value picks the check. Exit statuses run from 0 to 255, so a negative
// entry can only mean a signal: -SIGTERM is compared with signal() as SIGTERM. In the script, $$
// is the process that svcmd turned into, the one the test waits for.
TEST(ProgramStart, TheProgramsEndIsPassedOn) {
  const std::vector<StatusCase> cases = {
      {"exit 0", 0},
      {"exit 1", 1},
      {"exit 7", 7},
      {"exit 255", 255},
      {"kill -TERM $$", -SIGTERM},
      {"kill -KILL $$", -SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    testing::TempDirectory scratch;
    testing::writeFile(scratch / "JOB", "#!/bin/sh\n" + c.body + "\n", 0755);
    const auto result = runSvcmd(scratch.path(), {"JOB"}, std::nullopt);
    // svcmd becomes the program, so the menu sees its own end: a status, or
    // the signal itself (which a shell shows as 128 + n).
    if (c.status >= 0) {
      EXPECT_EQ(result.exitStatus(), c.status);
    } else {
      EXPECT_EQ(result.signal(), -c.status);
    }
  }
}

// An executable sub/TOOL exists, but a word with a slash, backslash or drive is not followed as a
// path, and "sub" itself is a directory. The PATH directory is never created, which must not add
// an error message of its own. The report goes to standard output, so standard error stays empty.
TEST(ProgramStart, NothingFoundIsABadCommand) {
  testing::TempDirectory scratch;
  standIn(scratch / "sub/TOOL", "sub");
  for (const std::string word : {"TOOL", "sub/TOOL", "SUB\\TOOL", "C:\\SUB\\TOOL", "sub"}) {
    const auto result = runSvcmd(scratch.path(), {word + " argument"}, (scratch / "nothing").string());
    EXPECT_EQ(result.out, "Bad command or file name\n") << word;
    EXPECT_EQ(result.err, "") << word;
    EXPECT_EQ(result.exitStatus(), 127) << word;
  }
}

// A tool that is there but not executable: access is denied, with a shell's
// status for a command found that may not run; a directory of the name is
// still no command at all.
TEST(ProgramStart, APlainFileThatMayNotRunIsAccessDenied) {
  const struct {
    std::string title;
    std::string file;       // made 0644, or a directory when it ends with '/'
    std::string word;
    std::string out;
    int status;
  } cases[] = {
      {"in the current directory", "BACKUP", "BACKUP", "Access denied - BACKUP\n", 126},
      {"the word as written", "backup.bat", "Backup", "Access denied - Backup\n", 126},
      {"on PATH", "bin/BACKUP", "BACKUP", "Access denied - BACKUP\n", 126},
      {"a directory", "BACKUP/", "BACKUP", "Bad command or file name\n", 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory scratch;
    fs::create_directories(scratch / "bin");
    if (c.file.ends_with('/')) {
      fs::create_directories(scratch / c.file);
    } else {
      // If this script were run after all, it would create "ran" in the working directory, which
      // is the scratch directory checked below.
      testing::writeFile(scratch / c.file, "#!/bin/sh\necho ran > ran\n", 0644);
    }
    const auto result = runSvcmd(scratch.path(), {c.word + " argument"}, (scratch / "bin").string());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus(), c.status);
    EXPECT_FALSE(fs::exists(scratch / "ran"));
  }
}

// The file is executable, so the lookup succeeds and the failure comes from execv, which refuses a
// text file without a #! line. A shell, or execvp, would fall back to sh here and create "ran".
// svcmd reports the errno text with the path it tried, and ends with cannotRunStatus.
TEST(ProgramStart, AFileTheHostCannotRunIsReportedNotHandedToAShell) {
  testing::TempDirectory scratch;
  testing::writeFile(scratch / "JOB.BAT", "echo this would need a shell > ran\n", 0755);
  const auto result = runSvcmd(scratch.path(), {"JOB"}, std::nullopt);
  EXPECT_EQ(result.out, "Cannot run ./JOB.BAT - Exec format error\n");
  EXPECT_EQ(result.exitStatus(), 126);
  EXPECT_FALSE(fs::exists(scratch / "ran"));
}

TEST(ProgramStart, CopyIsBuiltInEvenWhenAProgramHasItsName) {
  testing::TempDirectory scratch;
  standIn(scratch / "COPY", "a program");
  testing::writeFile(scratch / "FULL.SV", "full");
  const auto result = runSvcmd(scratch.path(), {"COPY FULL.SV STARTUP.SV"}, std::nullopt);
  EXPECT_EQ(result.out, "        1 file(s) copied\n");
  EXPECT_EQ(testing::readFile(scratch / "STARTUP.SV"), "full");
}

// The value holds a blank, a semicolon and a dollar sign, so splitting or expanding it on the way
// would change the output. The script quotes the variable, and sh does not expand the $c inside a
// value again.
TEST(ProgramStart, TheEnvironmentIsPassedOn) {
  testing::TempDirectory scratch;
  testing::writeFile(scratch / "ENV", "#!/bin/sh\nprintf '%s\\n' \"$SVCMD_TEST_MARK\"\n", 0755);
  testing::ChildRun run;
  run.arguments = {SVCMD_BINARY, "/C", "ENV"};
  run.directory = scratch.path();
  run.environment["SVCMD_TEST_MARK"] = "a b;$c";
  EXPECT_EQ(testing::runChild(run).out, "a b;$c\n");
}

#endif

}  // namespace
}  // namespace svmenu::svcmd
