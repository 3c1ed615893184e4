// svmenu.exe's options under wine, typed in a console as an administrator
// types them: --help and --version answer on standard output with status 0
// in the same words as the POSIX svmenu, Windows' own where they differ; an
// unknown option is named on standard error with the usage lines, status 2.
// Standard input is the pseudo-terminal; standard output and error go to
// files, so that each stream is read whole and apart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_fixture.h"
#include "support/pty_session.h"
#include "support/wine_tool_fixture.h"
#include "version.h"

namespace svmenu::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds wineTimeout{30'000};

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// The text as written, the console's CRLF line ends as LF.
std::string withoutReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

class OptionsUnderWine : public WineToolFixture {
protected:
  Answer answerOf(const std::vector<std::string>& words) {
    const fs::path out = scratch_ / "out";
    const fs::path err = scratch_ / "err";
    std::vector<std::string> argv = {"/bin/sh", "-c", "out=$1 err=$2; shift 2; exec \"$@\" >\"$out\" 2>\"$err\"", "sh",
                                     out.string(), err.string(), SVMENU_WINE, SVMENU_WINDOWS_EXE};
    argv.insert(argv.end(), words.begin(), words.end());
    session = std::make_unique<PtySession>(argv, PtyOptions{});
    Answer answer;
    answer.status = session->waitForExit(wineTimeout);
    answer.out = withoutReturns(readFile(out).value_or("(no file)"));
    answer.err = withoutReturns(readFile(err).value_or("(no file)"));
    // wine's own notes on standard error (a fixme: or err: line) are wine's.
    std::istringstream lines(answer.err);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("fixme:") == std::string::npos && line.find(":err:") == std::string::npos) kept += line + "\n";
    }
    answer.err = kept;
    return answer;
  }

  TempDirectory scratch_;
};

const std::string usage =
    "usage: svmenu.exe [-h | --help] [-V | --version]\n"
    "       svmenu.exe --job JOB [--wait[=SECONDS]]\n";

TEST_F(OptionsUnderWine, HelpNamesTheKeysTheJobsTheInterpreterAndTheReadme) {
  for (const std::string option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Answer answer = answerOf({option});
    EXPECT_EQ(answer.status, 0);
    EXPECT_TRUE(answer.out.starts_with(usage + "\n")) << answer.out;
    for (const char* mention : {"C:\\SAVANTOR", "console window", "1  full backup of drive C:", "5  end of the menu",
                                "Ctrl+Break", "--version", "--job JOB", "--wait[=SECONDS]", "75 when another job",
                                "Task Scheduler", "C:\\Program Files\\svmenu\\svmenu.exe", "COMSPEC", "cmd.exe",
                                "README.txt"}) {
      EXPECT_NE(answer.out.find(mention), std::string::npos) << mention << " in\n" << answer.out;
    }
    // Nothing of the POSIX host's.
    for (const char* absent : {"--check", "SVMENU_DRIVE_C", "/etc/svmenu.conf", "man svmenu", "systemctl", "TERM"}) {
      EXPECT_EQ(answer.out.find(absent), std::string::npos) << absent << " in\n" << answer.out;
    }
    std::istringstream lines(answer.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(answer.err, "");
  }
}

TEST_F(OptionsUnderWine, VersionIsTheProgramsNameAndNumber) {
  for (const std::string option : {"--version", "-V"}) {
    SCOPED_TRACE(option);
    const Answer answer = answerOf({option});
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.out, "svmenu " + std::string(version) + "\n");
    EXPECT_EQ(answer.err, "");
  }
}

TEST_F(OptionsUnderWine, AnUnknownOptionIsNamedWithTheUsageLinesAndStatusTwo) {
  for (const std::string option : {"--bogus", "/?", "-x"}) {
    SCOPED_TRACE(option);
    const Answer answer = answerOf({option});
    EXPECT_EQ(answer.status, 2);
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, "svmenu: unknown option '" + option + "'\n" + usage);
  }
}

}  // namespace
}  // namespace svmenu::testing
