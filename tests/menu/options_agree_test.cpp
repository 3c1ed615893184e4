// svmenu's options are read twice: by getopt_long on POSIX
// (posix/login/command_options.h) and from the words alone for svmenu.exe
// (menu/program_options.h). Both must answer every list of words alike,
// help, version, usage errors and the job that --job asks for, so that the two
// platforms never drift apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/program_options.h"
#include "posix/login/command_options.h"

namespace svmenu {
namespace {

TEST(OptionsAgree, GetoptAndTheWordsAloneAnswerEveryListAlike) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      {"--"},
      {"-h"},
      {"--help"},
      {"--h"},
      {"-V"},
      {"--version"},
      {"--vers"},
      {"-hV"},
      {"-Vh"},
      {"--help", "--version"},
      {"--job", "daily"},
      {"--job=restore"},
      {"--jo", "1", "--wa=30"},
      {"--wait", "--job", "full"},
      {"--job", "-h"},
      {"--job", "--"},
      {"--job="},
      {"--job"},
      {"--wait"},
      {"--job", "daily", "-V"},
      {"-x"},
      {"-hq"},
      {"--bogus"},
      {"--help=yes"},
      {"--version=2"},
      {"--version", "-z"},
      {"--=x"},
      {"---"},
      {"menu"},
      {"-V", "extra"},
      {"-"},
      {"--", "-h"},
      {"--", "--", "x"},
      {"--wait", "5"},
      {"--job", "daily", "extra"},
  };
  for (const auto& list : lists) {
    std::string label = "svmenu";
    std::vector<std::string> argvWords = {"svmenu"};
    std::vector<std::string_view> words;
    for (const std::string& word : list) {
      label += " " + word;
      argvWords.push_back(word);
      words.push_back(word);
    }
    SCOPED_TRACE(label);
    std::vector<char*> argv;
    for (std::string& word : argvWords) argv.push_back(word.data());
    argv.push_back(nullptr);
    const Options posix = readOptions(static_cast<int>(argvWords.size()), argv.data());
    const ProgramOptions portable = readProgramOptions(words, posixHelpWords());
    ASSERT_EQ(posix.answer.has_value(), portable.answer.has_value());
    if (posix.answer) {
      EXPECT_EQ(posix.answer->status, portable.answer->status);
      EXPECT_EQ(posix.answer->standardOutput, portable.answer->standardOutput);
      EXPECT_EQ(posix.answer->standardError, portable.answer->standardError);
    }
    EXPECT_EQ(posix.job, portable.job);
  }
}

}  // namespace
}  // namespace svmenu
