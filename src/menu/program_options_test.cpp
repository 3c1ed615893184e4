// svmenu's options read from its words without getopt, as every svmenu
// reads them: what each list of words asks for. (getopt_long gives the same
// answers: tests/menu/options_agree_test.cpp.)
#include "menu/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "version.h"

namespace svmenu {
namespace {

// Each piece is short and distinct, so its place in the help can be found; ownOptions is empty, as
// for a platform with no options of its own.
const HelpWords words{"usage: svmenu [-h] [-V]\n", "C:\\SAVANTOR.\n", "Other keys.\n", "", "A timer.\n",
                      "Environment:\n", "The manual.\n"};

struct OptionsCase {
  std::vector<std::string_view> words;
  int status;                          // -1: no answer
  std::string firstLine;               // of the answer's output or error
  JobWords job;                        // with no answer
};

// A request that was read without error: the second member, the message, stays empty.
JobWords jobOf(std::int16_t choice, std::optional<LockWait> wait = std::nullopt) {
  return {JobRequest{choice, wait}, {}};
}

// A text without a line end comes back whole, since find then gives npos.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs each row through readProgramOptions and compares the answer or the job words. A wrong job
// name is a row with status -1: the reader gives no answer and leaves the message in the job
// words, unlike an unknown option, which is an answer with status 2.
TEST(ProgramOptions, EachListOfWordsAsksForWhatGetoptWouldRead) {
  const std::string help = "usage: svmenu [-h] [-V]";
  const std::string version = firstLine(versionText());
  // The ending shared by the messages for an unknown and a missing job.
  const std::string names = "(1 to 4, full, daily, incremental or restore)";
  const std::vector<OptionsCase> cases = {
      {{}, -1, "", {}},
      {{"--"}, -1, "", {}},
      {{"-h"}, 0, help, {}},
      {{"--help"}, 0, help, {}},
      {{"--he"}, 0, help, {}},
      {{"-V"}, 0, version, {}},
      {{"--version"}, 0, version, {}},
      {{"--vers"}, 0, version, {}},
      {{"--help", "--version"}, 0, help, {}},
      {{"-Vh"}, 0, version, {}},
      {{"--job", "daily", "-h"}, 0, help, {}},
      {{"--job", "daily"}, -1, "", jobOf(2)},
      {{"--job=2", "--wait"}, -1, "", jobOf(2, LockWait{})},
      {{"--jo", "full", "--wait=60"}, -1, "", jobOf(1, LockWait{std::chrono::seconds(60)})},
      // --job takes the next word, whatever it is.
      {{"--wait", "--job", "-h"}, -1, "", {std::nullopt, "svmenu: unknown job '-h' " + names}},
      {{"--job="}, -1, "", {std::nullopt, "svmenu: unknown job '' " + names}},
      {{"--job"}, -1, "", {std::nullopt, "svmenu: --job needs a job " + names}},
      {{"-x"}, 2, "svmenu: unknown option '-x'", {}},
      {{"-hq"}, 2, "svmenu: unknown option '-q'", {}},
      {{"--bogus"}, 2, "svmenu: unknown option '--bogus'", {}},
      {{"--help=yes"}, 2, "svmenu: unknown option '--help=yes'", {}},
      {{"--version", "-z"}, 2, "svmenu: unknown option '-z'", {}},
      {{"--=x"}, 2, "svmenu: unknown option '--=x'", {}},
      {{"menu"}, 2, "svmenu: unknown option 'menu'", {}},
      {{"-V", "extra"}, 2, "svmenu: unknown option 'extra'", {}},
      {{"-"}, 2, "svmenu: unknown option '-'", {}},
      {{"--", "-h"}, 2, "svmenu: unknown option '-h'", {}},
      {{"--wait", "5"}, 2, "svmenu: unknown option '5'", {}},
      {{"/?"}, 2, "svmenu: unknown option '/?'", {}},
  };
  for (const OptionsCase& c : cases) {
    std::string label;
    for (const std::string_view word : c.words) label += " " + std::string(word);
    // Names the row in a failure's output by its command line, such as "svmenu --job daily".
    SCOPED_TRACE("svmenu" + label);
    const ProgramOptions options = readProgramOptions(c.words, words);
    if (c.status < 0) {
      EXPECT_FALSE(options.answer);
      EXPECT_EQ(options.job, c.job);
      continue;
    }
    // Ends the test here when there is no answer, as the checks below dereference it.
    ASSERT_TRUE(options.answer);
    EXPECT_EQ(options.answer->status, c.status);
    // An answer leaves no job behind, even for "--job daily -h", where a job was read first.
    EXPECT_EQ(options.job, JobWords{});
    if (c.status == 0) {
      EXPECT_EQ(firstLine(options.answer->standardOutput), c.firstLine);
      EXPECT_EQ(options.answer->standardError, "");
    } else {
      EXPECT_EQ(options.answer->standardOutput, "");
      EXPECT_EQ(options.answer->standardError, c.firstLine + "\n" + std::string(words.usage));
    }
  }
}

TEST(ProgramOptions, TheHelpIsThePlatformsWordsAroundTheSharedOnes) {
  const std::string help = helpText(words);
  EXPECT_TRUE(help.starts_with("usage: svmenu [-h] [-V]\n\nA full-screen menu")) << help;
  std::size_t at = 0;
  // The search for each part starts where the one before ended, so a part that stands too early is
  // not found. The "\n" that opens the last two parts is the blank line helpText puts before each.
  for (const std::string_view part : {std::string_view("C:\\SAVANTOR.\n"), std::string_view("Keys:\n"),
                                      std::string_view("Other keys.\n"), std::string_view("  -V, --version"),
                                      std::string_view("  --job JOB"), std::string_view("A timer.\n"),
                                      std::string_view("\nEnvironment:\n"), std::string_view("\nThe manual.\n")}) {
    const std::size_t found = help.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << help;
    at = found + part.size();
  }
  // The manual's line closes the help, with nothing after it.
  EXPECT_EQ(at, help.size());
  EXPECT_EQ(versionText(), "svmenu " + std::string(version) + "\n");
}

}  // namespace
}  // namespace svmenu
