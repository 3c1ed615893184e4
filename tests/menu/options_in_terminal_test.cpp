// The options of both programs, run in a pseudo-terminal as a user types
// them: each answer's status, stream and first line, and the terminal left
// as it was, with no control sequence sent to it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "posix/login/command_options.h"
#include "support/host_fixture.h"
#include "support/pty_session.h"
#include "version.h"

namespace svmenu::testing {
namespace {

enum class Stream { out, err };

struct Answer {
  std::optional<int> status;
  std::string out;  // what reached the terminal, standard output
  std::string err;  // standard error, sent to a file
  bool modeKept = false;
};

std::string withoutReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs the program with standard input and output the terminal and standard
// error a file, so that each stream is seen apart.
Answer answerOf(const std::vector<std::string>& command) {
  TempDirectory scratch;
  const std::filesystem::path errors = scratch / "stderr";
  std::vector<std::string> argv = {"/bin/sh", "-c", "err=$1; shift; exec \"$@\" 2>\"$err\"", "sh", errors.string()};
  argv.insert(argv.end(), command.begin(), command.end());
  PtySession session(argv);
  Answer answer;
  answer.status = session.waitForExit();
  answer.out = withoutReturns(session.output());
  answer.err = readFile(errors).value_or("(no file)");
  const auto mode = session.mode();
  answer.modeKept = mode && sameMode(*mode, session.modeBefore());
  return answer;
}

struct OptionCase {
  std::vector<std::string> command;
  int status;
  Stream stream;
  std::string firstLine;
};

const std::string svmenuUsage = firstLine(std::string(usageLine));
const std::string svcmdUsage = "usage: svcmd /C COMMAND [ARGUMENT...]";

std::vector<OptionCase> optionCases() {
  std::vector<OptionCase> cases = {
      {{SVMENU_BINARY, "-h"}, 0, Stream::out, svmenuUsage},
      {{SVMENU_BINARY, "--help"}, 0, Stream::out, svmenuUsage},
      {{SVMENU_BINARY, "-V"}, 0, Stream::out, "svmenu " + std::string(version)},
      {{SVMENU_BINARY, "--version"}, 0, Stream::out, "svmenu " + std::string(version)},
      {{SVMENU_BINARY, "--help", "--version"}, 0, Stream::out, svmenuUsage},
      {{SVMENU_BINARY, "-x"}, 2, Stream::err, "svmenu: unknown option '-x'"},
      {{SVMENU_BINARY, "--bogus"}, 2, Stream::err, "svmenu: unknown option '--bogus'"},
      {{SVMENU_BINARY, "--help=yes"}, 2, Stream::err, "svmenu: unknown option '--help=yes'"},
      {{SVMENU_BINARY, "-hq"}, 2, Stream::err, "svmenu: unknown option '-q'"},
      {{SVMENU_BINARY, "--version", "-z"}, 2, Stream::err, "svmenu: unknown option '-z'"},
      {{SVMENU_BINARY, "menu"}, 2, Stream::err, "svmenu: unknown option 'menu'"},
      {{SVMENU_BINARY, "-V", "extra"}, 2, Stream::err, "svmenu: unknown option 'extra'"},
      {{SVMENU_BINARY, "-"}, 2, Stream::err, "svmenu: unknown option '-'"},
      {{SVMENU_BINARY, "--", "-h"}, 2, Stream::err, "svmenu: unknown option '-h'"},
  };
#ifdef SVCMD_BINARY
  const std::vector<OptionCase> svcmd = {
      {{SVCMD_BINARY, "--help"}, 0, Stream::out, svcmdUsage},
      {{SVCMD_BINARY, "--version"}, 0, Stream::out, "svcmd " + std::string(version)},
      {{SVCMD_BINARY}, 2, Stream::err, svcmdUsage},
      {{SVCMD_BINARY, "-h"}, 2, Stream::err, svcmdUsage},
      {{SVCMD_BINARY, "--help", "COPY"}, 2, Stream::err, svcmdUsage},
      // After /C every word is the command line's, an option's name too.
      {{SVCMD_BINARY, "/C", "--help"}, 127, Stream::out, "Bad command or file name"},
      {{SVCMD_BINARY, "/c", "--version"}, 127, Stream::out, "Bad command or file name"},
  };
  cases.insert(cases.end(), svcmd.begin(), svcmd.end());
#endif
  return cases;
}

std::string label(const std::vector<std::string>& command) {
  std::string text = std::filesystem::path(command[0]).filename();
  for (std::size_t i = 1; i < command.size(); ++i) text += " " + command[i];
  return text;
}

TEST(Options, AnswerOnTheirStreamAndLeaveTheTerminalAlone) {
  for (const OptionCase& c : optionCases()) {
    SCOPED_TRACE(label(c.command));
    const Answer answer = answerOf(c.command);
    EXPECT_EQ(answer.status, c.status);
    const std::string& shown = c.stream == Stream::out ? answer.out : answer.err;
    const std::string& silent = c.stream == Stream::out ? answer.err : answer.out;
    EXPECT_EQ(firstLine(shown), c.firstLine);
    EXPECT_TRUE(shown.ends_with('\n')) << shown;
    EXPECT_EQ(silent, "");
    EXPECT_EQ(answer.out.find('\x1b'), std::string::npos) << answer.out;
    EXPECT_EQ(answer.err.find('\x1b'), std::string::npos) << answer.err;
    EXPECT_TRUE(answer.modeKept);
  }
}

// An unknown option is named and followed by the usage line, nothing more.
TEST(Options, UnknownOptionGivesTheMessageAndTheUsageLine) {
  const Answer answer = answerOf({SVMENU_BINARY, "--colour"});
  EXPECT_EQ(answer.err, "svmenu: unknown option '--colour'\n" + std::string(usageLine));
}

// The help names what a user needs before starting the menu: the keys, the
// environment it reads and where the manual is.
TEST(Options, HelpTellsTheKeysTheEnvironmentAndTheManual) {
  struct Help {
    std::vector<std::string> command;
    std::vector<std::string> mentions;
  };
  std::vector<Help> helps = {
      {{SVMENU_BINARY, "--help"},
       {"SAVANTOR", "1  full backup", "5  end of the menu", "SVMENU_DRIVE_C", "COMSPEC", "TERM", "PATH",
        "--version", "man svmenu"}},
  };
#ifdef SVCMD_BINARY
  helps.push_back({{SVCMD_BINARY, "--help"}, {"/C", "COPY SOURCE DESTINATION", "PATH", "--version", "man svcmd"}});
#endif
  for (const Help& help : helps) {
    SCOPED_TRACE(label(help.command));
    const Answer answer = answerOf(help.command);
    for (const std::string& mention : help.mentions) {
      EXPECT_NE(answer.out.find(mention), std::string::npos) << mention << " in\n" << answer.out;
    }
    std::size_t start = 0;
    for (std::size_t end; (end = answer.out.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << answer.out.substr(start, end - start);
    }
  }
}

// Output that cannot be written is a failure, not help given.
TEST(Options, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::vector<std::vector<std::string>> commands = {{SVMENU_BINARY, "--version"}};
#ifdef SVCMD_BINARY
  commands.push_back({SVCMD_BINARY, "--help"});
#endif
  for (const auto& command : commands) {
    SCOPED_TRACE(label(command));
    TempDirectory scratch;
    std::vector<std::string> argv = {"/bin/sh", "-c", "err=$1; shift; exec \"$@\" >/dev/full 2>\"$err\"", "sh",
                                     (scratch / "stderr").string()};
    argv.insert(argv.end(), command.begin(), command.end());
    PtySession session(argv);
    EXPECT_EQ(session.waitForExit(), 1);
    const std::string name = std::filesystem::path(command[0]).filename();
    EXPECT_EQ(readFile(scratch / "stderr"),
              name + ": cannot write to standard output: " + std::strerror(ENOSPC) + "\n");
  }
}

}  // namespace
}  // namespace svmenu::testing
