// svmenu reads its options from the words alone (menu/program_options.h),
// on every platform, by the rules of getopt_long with "+:hV" and the long
// options help, version, job (a required argument) and wait (an optional
// one). Here getopt_long itself is the judge: a small reader of the same
// options with the host's getopt_long must answer every list of words as
// svmenu does, help, version, usage errors and the job that --job asks for.
#include <getopt.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/job_request.h"
#include "menu/program_help.h"
#include "menu/program_options.h"
#include "posix/login/command_options.h"

namespace svmenu {
namespace {

// The options read with getopt_long, the answers given in svmenu's words.
ProgramOptions readWithGetopt(int argc, char* const argv[], const HelpWords& help) {
  // getopt_long's values for the long options that have no letter.
  constexpr int jobOption = 0x100;
  constexpr int waitOption = 0x101;
  static const option longOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"job", required_argument, nullptr, jobOption},
      {"wait", optional_argument, nullptr, waitOption},
      {nullptr, 0, nullptr, 0},
  };
  const auto unknown = [&](std::string_view word) {
    return ProgramOptions{usageErrorAnswer(unknownOptionMessage(word), help.usage), {}};
  };
  // "+": stop at the first word that is not an option instead of moving the
  // words about; ":" tells a missing argument from an unknown option.
  // optind 0 starts getopt afresh; opterr 0 keeps its own messages out.
  optind = 0;
  opterr = 0;
  JobOptionReader job;
  std::optional<ProgramAnswer> first;
  for (;;) {
    // The word getopt is about to read, to name a long option it refuses
    // (it sets optopt only for short ones).
    const int next = optind == 0 ? 1 : optind;
    const std::string_view word = next < argc && argv[next] ? argv[next] : "";
    const int got = getopt_long(argc, argv, "+:hV", longOptions, nullptr);
    if (got == -1) break;
    if (got == 'h' || got == 'V') {
      if (!first) first = got == 'h' ? ProgramAnswer{0, helpText(help), {}} : ProgramAnswer{0, versionText(), {}};
      continue;
    }
    if (got == jobOption) {
      job.job(std::string_view(optarg));
      continue;
    }
    if (got == waitOption) {
      job.wait(optarg != nullptr ? std::optional<std::string_view>(optarg) : std::nullopt);
      continue;
    }
    if (got == ':' && optopt == jobOption) {
      job.job(std::nullopt);  // the job is missing
      continue;
    }
    if (word.starts_with("--") || optopt == 0) return unknown(word);
    const char letter[] = {'-', static_cast<char>(optopt), '\0'};
    return unknown(letter);
  }
  if (optind < argc) return unknown(argv[optind]);
  ProgramOptions options;
  options.answer = first;
  if (!first) options.job = job.words();
  return options;
}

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
    for (const std::string& word : list) {
      label += " " + word;
      argvWords.push_back(word);
    }
    SCOPED_TRACE(label);
    std::vector<char*> argv;
    for (std::string& word : argvWords) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argvWords.size());
    const ProgramOptions byGetopt = readWithGetopt(argc, argv.data(), posixHelpWords());
    const ProgramOptions bySvmenu = readOptions(argc, argv.data());
    ASSERT_EQ(byGetopt.answer.has_value(), bySvmenu.answer.has_value());
    if (byGetopt.answer) {
      EXPECT_EQ(byGetopt.answer->status, bySvmenu.answer->status);
      EXPECT_EQ(byGetopt.answer->standardOutput, bySvmenu.answer->standardOutput);
      EXPECT_EQ(byGetopt.answer->standardError, bySvmenu.answer->standardError);
    }
    EXPECT_EQ(byGetopt.job, bySvmenu.job);
  }
}

}  // namespace
}  // namespace svmenu
