#include "menu/job_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/program_options.h"

namespace svmenu {
namespace {

// What the words ask for as svmenu reads them (program_options.h): the
// job, or the first line of the usage error (getopt_long gives the same
// answers: tests/menu/options_agree_test.cpp).
JobWords jobWordsOf(const std::vector<std::string_view>& words) {
  static constexpr HelpWords help{"usage: svmenu\n", "", "", "", "", "", ""};
  const ProgramOptions options = readProgramOptions(words, help);
  if (!options.answer) return options.job;
  const std::string& error = options.answer->standardError;
  return {std::nullopt, error.substr(0, error.find('\n'))};
}

// The words of --job and --wait as svmenu reads them, each option made one
// word (--job JOB, --job=JOB: the same).
TEST(JobRequest, TheWordsNameOneJobAndHowLongToWait) {
  using std::chrono::seconds;
  const std::string names = "(1 to 4, full, daily, incremental or restore)";
  struct Case {
    std::vector<std::string_view> words;
    std::int16_t choice;  // 0: none
    std::optional<std::optional<seconds>> wait;  // none: no --wait; then for ever or at most
    std::string error;
  };
  const Case cases[] = {
      {{}, 0, std::nullopt, ""},  // the menu
      {{"--job", "1"}, 1, std::nullopt, ""},
      {{"--job", "2"}, 2, std::nullopt, ""},
      {{"--job", "3"}, 3, std::nullopt, ""},
      {{"--job", "4"}, 4, std::nullopt, ""},
      {{"--job", "full"}, 1, std::nullopt, ""},
      {{"--job", "DAILY"}, 2, std::nullopt, ""},
      {{"--job=Incremental"}, 3, std::nullopt, ""},
      {{"--job=restore"}, 4, std::nullopt, ""},
      {{"--job", "daily", "--wait"}, 2, std::optional<seconds>{}, ""},
      {{"--wait=30", "--job", "full"}, 1, seconds(30), ""},
      {{"--job", "1", "--wait=0"}, 1, seconds(0), ""},
      {{"--job", "1", "--wait=999999999"}, 1, seconds(999'999'999), ""},
      // Words that ask for no job.
      {{"--job", "5"}, 0, std::nullopt, "svmenu: unknown job '5' " + names},
      {{"--job", "0"}, 0, std::nullopt, "svmenu: unknown job '0' " + names},
      {{"--job", "01"}, 0, std::nullopt, "svmenu: unknown job '01' " + names},
      {{"--job", "end"}, 0, std::nullopt, "svmenu: unknown job 'end' " + names},
      {{"--job", "incr"}, 0, std::nullopt, "svmenu: unknown job 'incr' " + names},
      {{"--job", ""}, 0, std::nullopt, "svmenu: unknown job '' " + names},
      {{"--job"}, 0, std::nullopt, "svmenu: --job needs a job " + names},
      {{"--wait"}, 0, std::nullopt, "svmenu: --wait goes with --job"},
      {{"--job", "1", "--job", "2"}, 0, std::nullopt, "svmenu: one --job at a time"},
      {{"--job", "1", "--wait", "--wait=3"}, 0, std::nullopt, "svmenu: one --wait at a time"},
      {{"--job", "1", "--wait="}, 0, std::nullopt, "svmenu: --wait takes a whole number of seconds, not ''"},
      {{"--job", "1", "--wait=-1"}, 0, std::nullopt, "svmenu: --wait takes a whole number of seconds, not '-1'"},
      {{"--job", "1", "--wait=1.5"}, 0, std::nullopt, "svmenu: --wait takes a whole number of seconds, not '1.5'"},
      {{"--job", "1", "--wait=1000000000"}, 0, std::nullopt,
       "svmenu: --wait takes a whole number of seconds, not '1000000000'"},
      {{"--job", "1", "--wait", "5"}, 0, std::nullopt, "svmenu: unknown option '5'"},
      {{"/job", "1"}, 0, std::nullopt, "svmenu: unknown option '/job'"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const auto& word : c.words) {
      words += '[';
      words += word;
      words += ']';
    }
    SCOPED_TRACE(words);
    const JobWords read = jobWordsOf(c.words);
    EXPECT_EQ(read.error, c.error);
    if (c.choice == 0) {
      EXPECT_FALSE(read.job.has_value());
      continue;
    }
    ASSERT_TRUE(read.job.has_value());
    EXPECT_EQ(read.job->choice, c.choice);
    EXPECT_EQ(read.job->wait.has_value(), c.wait.has_value());
    if (read.job->wait && c.wait) {
      EXPECT_EQ(read.job->wait->atMost, *c.wait);
    }
  }
}

// Every job of the table has a name and its number; the end entry has none.
TEST(JobRequest, EveryJobOfTheTableIsNamedByItsNumberAndItsName) {
  for (const MenuEntry& entry : menuEntryTable) {
    SCOPED_TRACE(entry.number);
    if (entry.number == endChoice) {
      EXPECT_FALSE(jobNamed(std::to_string(entry.number)).has_value());
      continue;
    }
    EXPECT_EQ(jobNamed(std::to_string(entry.number)), entry.number);
    EXPECT_EQ(jobNamed(entry.jobName), entry.number);
    // The log's name begins with it, so the two cannot drift apart.
    std::string logWord(entry.logName.substr(0, entry.logName.find(' ')));
    for (char& c : logWord) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(logWord, entry.jobName);
  }
}

}  // namespace
}  // namespace svmenu
