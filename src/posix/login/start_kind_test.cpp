/*
 * Checks how readStartKind sorts argument lists into a login, a refusal, an option's answer or a
 * job's words, and when refuseLoginWithoutTerminal refuses. The argv tests go through one helper
 * that builds an argument vector as main would get it, so their tables list plain words. The
 * terminal rule is a call of its own, so no row of those tables depends on a terminal. Refusals
 * are compared with the header's line constants, so a new wording there needs no change here.
 */
#include "posix/login/start_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svmenu {
namespace {

constexpr std::string_view ownPath = "/usr/bin/svmenu";

// The words are taken by value because argv needs writable char pointers into them; the vector
// must not grow once those pointers are taken.
StartKind read(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // argc leaves this null out, as for main: {"svmenu", "-c"} gives argc 2 with argv[2] null.
  argv.push_back(nullptr);
  return readStartKind(static_cast<int>(words.size()), argv.data(), ownPath);
}

TEST(Login, ArgvDecidesALoginAndWhatItRefuses) {
  struct Case {
    std::vector<std::string> argv;
    bool login;
    int status;  // -1: the menu runs
    std::string standardError;
  };
  const std::string noCommands(loginRunsNoCommandsLine);
  const Case cases[] = {
      {{"svmenu"}, false, -1, ""},
      {{"/usr/bin/svmenu"}, false, -1, ""},
      {{"-svmenu"}, true, -1, ""},   // login, sshd
      {{"-"}, true, -1, ""},
      {{"svmenu", "-c", "svmenu"}, true, -1, ""},  // ForceCommand svmenu
      {{"svmenu", "-c", "/usr/bin/svmenu"}, true, -1, ""},  // ForceCommand /usr/bin/svmenu
      {{"-svmenu", "-c", "svmenu"}, true, -1, ""},
      {{"svmenu", "-c", "ls"}, true, 2, noCommands},
      {{"svmenu", "-c", "/bin/svmenu"}, true, 2, noCommands},
      {{"svmenu", "-c", "svmenu "}, true, 2, noCommands},
      {{"svmenu", "-c", "svmenu -V"}, true, 2, noCommands},
      {{"svmenu", "-c"}, true, 2, noCommands},
      {{"svmenu", "-c", "svmenu", "more"}, true, 2, noCommands},
      {{"svmenu", "-c", ""}, true, 2, noCommands},
      // Other options as before.
      {{"svmenu", "-x"}, false, 2, "svmenu: unknown option '-x'\n" + std::string(usageLine)},
      {{"svmenu", "-V"}, false, 0, ""},
      // A job is a command, which a login does not run, however it is asked.
      {{"-svmenu", "--job", "1"}, true, 2, noCommands},
      {{"-svmenu", "--job=daily", "--wait"}, true, 2, noCommands},
      {{"svmenu", "-c", "svmenu --job 1"}, true, 2, noCommands},
      {{"svmenu", "-c", "/usr/bin/svmenu --job daily"}, true, 2, noCommands},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const auto& word : c.argv) words += "[" + word + "]";
    // The brackets show where each word ends, so a failure tells [svmenu ] from [svmenu].
    SCOPED_TRACE(words);
    const StartKind kind = read(c.argv);
    EXPECT_EQ(kind.login, c.login);
    // Status 2 alone does not mean a refused command: the -x row has it too, but as a usage error
    // it must leave refusedCommand unset.
    EXPECT_EQ(kind.refusedCommand.has_value(), c.standardError == noCommands);
    if (c.status < 0) {
      EXPECT_FALSE(kind.answer.has_value());
    } else {
      // ASSERT leaves the test on a failure, since the lines below dereference the answer; later
      // rows then go unchecked.
      ASSERT_TRUE(kind.answer.has_value());
      EXPECT_EQ(kind.answer->status, c.status);
      EXPECT_EQ(kind.answer->standardError, c.standardError);
    }
  }
}

// Outside a login, --job and --wait are passed on as their words, in order,
// one word each; -h and -V answer instead.
TEST(Login, OutsideALoginTheJobsWordsArePassedOn) {
  const struct {
    std::vector<std::string> argv;
    std::vector<std::string> jobWords;
    int status;  // -1: no answer
  } cases[] = {
      {{"svmenu", "--job", "1"}, {"--job=1"}, -1},
      {{"svmenu", "--job=Daily"}, {"--job=Daily"}, -1},
      {{"svmenu", "--wait", "--job", "restore"}, {"--wait", "--job=restore"}, -1},
      {{"svmenu", "--job", "full", "--wait=30"}, {"--job=full", "--wait=30"}, -1},
      {{"svmenu", "--job"}, {"--job"}, -1},
      {{"svmenu", "--wait"}, {"--wait"}, -1},
      {{"svmenu", "--job", "1", "--job", "2"}, {"--job=1", "--job=2"}, -1},
      {{"svmenu", "--job", "1", "-V"}, {}, 0},
      {{"svmenu", "--job", "1", "--wait", "5"}, {}, 2},  // --wait takes its seconds after '='
      {{"svmenu", "--job", "1", "extra"}, {}, 2},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& word : c.argv) words += "[" + word + "]";
    SCOPED_TRACE(words);
    const StartKind kind = read(c.argv);
    EXPECT_FALSE(kind.login);
    // Rows with an answer expect no words, because readStartKind returns before it moves them
    // over.
    EXPECT_EQ(kind.jobWords, c.jobWords);
    if (c.status < 0) {
      EXPECT_FALSE(kind.answer.has_value());
    } else {
      ASSERT_TRUE(kind.answer.has_value());
      EXPECT_EQ(kind.answer->status, c.status);
    }
  }
}

// What the job log names as the command a refused login was asked to run.
TEST(Login, ARefusedCommandIsTheWordsAfterMinusC) {
  // The row ending in "more" has argc 4, so it is refused although its first word alone would
  // start the menu. The escape character must come through unchanged.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"svmenu", "-c", "ls -la"}, "ls -la"},
      {{"svmenu", "-c", "svmenu", "more"}, "svmenu more"},
      {{"svmenu", "-c"}, ""},
      {{"-svmenu", "-c", "echo \x1b"}, "echo \x1b"},
  };
  for (const auto& [argv, command] : cases) {
    SCOPED_TRACE(command);
    const StartKind kind = read(argv);
    // For a bare -c the command is present but empty: the joining starts at index 2, which argc 2
    // already ends. That keeps it apart from no refusal at all.
    ASSERT_TRUE(kind.refusedCommand.has_value());
    EXPECT_EQ(*kind.refusedCommand, command);
  }
  EXPECT_FALSE(read({"svmenu", "-c", "svmenu"}).refusedCommand.has_value());
  EXPECT_FALSE(read({"svmenu", "--help"}).refusedCommand.has_value());
  // A job asked of a login is refused as a command, with its words.
  const StartKind job = read({"-svmenu", "--job", "daily", "--wait"});
  ASSERT_TRUE(job.refusedCommand.has_value());
  // Without -c the words start at index 1, so --job itself is included, and they stay as typed,
  // not in the --job=daily form that jobWords uses.
  EXPECT_EQ(*job.refusedCommand, "--job daily --wait");
  EXPECT_FALSE(read({"svmenu", "--job", "daily"}).refusedCommand.has_value());
}

TEST(Login, ALoginNeedsATerminalOnBothSides) {
  for (const bool input : {false, true}) {
    for (const bool output : {false, true}) {
      const auto refusal = refuseLoginWithoutTerminal(true, input, output);
      // Of the four pairs only a terminal on both sides passes.
      EXPECT_EQ(refusal.has_value(), !(input && output));
      if (refusal) {
        EXPECT_EQ(refusal->status, 2);
        EXPECT_EQ(refusal->standardError, loginNeedsTerminalLine);
      }
      EXPECT_FALSE(refuseLoginWithoutTerminal(false, input, output).has_value());
    }
  }
}

}  // namespace
}  // namespace svmenu
