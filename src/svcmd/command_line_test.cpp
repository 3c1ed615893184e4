/*
 * Tests the command line at two levels: the parsing functions directly from tables of cases, and
 * the built svcmd as a child process. The process test is compiled only where SVCMD_BINARY is
 * defined, and compares the child's standard error with the same usageText the header declares.
 */
#include "svcmd/command_line.h"

#include <gtest/gtest.h>

#include "support/host_fixture.h"
#include "svcmd/child_process.h"

namespace svmenu::svcmd {
namespace {

// An empty line and no line are different results: "/C" alone gives "", while arguments that do
// not begin with the switch give nullopt.
struct LineCase {
  std::vector<std::string_view> arguments;
  std::optional<std::string> line;
};

TEST(CommandLine, TakesTheLineAfterTheSwitch) {
  const std::vector<LineCase> cases = {
      {{"/C", "COPY FULL.SV STARTUP.SV"}, "COPY FULL.SV STARTUP.SV"},
      {{"/c", "BACKUP"}, "BACKUP"},
      {{"/C", "COPY", "FULL.SV", "STARTUP.SV"}, "COPY FULL.SV STARTUP.SV"},
      {{"/C", "a  b", "c"}, "a  b c"},
      {{"/C"}, ""},
      {{"/C", "--help"}, "--help"},
      {{"/c", "--version", "/C"}, "--version /C"},
      {{}, std::nullopt},
      {{"COPY", "A", "B"}, std::nullopt},
      {{"/K", "BACKUP"}, std::nullopt},
      {{"/CBACKUP"}, std::nullopt},
      {{"-c", "BACKUP"}, std::nullopt},
      {{"--help"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(commandLineFromArguments(c.arguments), c.line)
        << "arguments: " << (c.arguments.empty() ? "(none)" : std::string(c.arguments[0]));
  }
}

struct WordsCase {
  std::string_view line;
  std::vector<std::string> words;
};

// Quotes and shell characters must come through as plain text, so "a b" in double quotes becomes
// two words, each keeping its one quote mark.
TEST(CommandLine, SplitsOnBlanksOnly) {
  const std::vector<WordsCase> cases = {
      {"COPY FULL.SV STARTUP.SV", {"COPY", "FULL.SV", "STARTUP.SV"}},
      {"  BACKUP  ", {"BACKUP"}},
      {"a\tb \t c", {"a", "b", "c"}},
      {"", {}},
      {"   ", {}},
      {"ECHO \"a b\" 'c d'", {"ECHO", "\"a", "b\"", "'c", "d'"}},
      {"X a;b $(id) * | > ` &&", {"X", "a;b", "$(id)", "*", "|", ">", "`", "&&"}},
      {"X a,b=c", {"X", "a,b=c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitWords(c.line), c.words) << "line: " << c.line;
}

#ifdef SVCMD_BINARY
// Where usage is false, standard error must be empty, not merely free of the usage text.
struct UsageCase {
  std::vector<std::string> arguments;
  int status;
  bool usage;
};

// A missing switch is an error with status 2, but a line that is empty or all blanks is a command
// that does nothing and ends with 0.
TEST(CommandLine, WithoutTheSwitchPrintsUsageAndExitsTwo) {
  testing::TempDirectory scratch;
  const std::vector<UsageCase> cases = {
      {{}, 2, true},
      {{"COPY", "A", "B"}, 2, true},
      {{"/K", "COPY"}, 2, true},
      {{"/C"}, 0, false},
      {{"/C", "   "}, 0, false},
  };
  for (const auto& c : cases) {
    testing::ChildRun run;
    run.arguments = {SVCMD_BINARY};
    run.directory = scratch.path();
    run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = testing::runChild(run);
    const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(result.exitStatus(), c.status) << label;
    EXPECT_EQ(result.out, "") << label;
    EXPECT_EQ(result.err, c.usage ? std::string(usageText) : "") << label;
  }
  // All the runs share this directory, so one check at the end shows that none of them left a
  // file.
  EXPECT_TRUE(testing::treeOf(scratch.path()).empty());
}
#endif

}  // namespace
}  // namespace svmenu::svcmd
