#include "posix/login/command_options.h"

#include <getopt.h>

namespace svmenu {

namespace {

constexpr HelpWords helpWords{
    usageLine,
    "C:\\SAVANTOR. It needs a terminal of at least 80 columns and 25 rows.\n",
    "Every other key is ignored. While a job runs, Ctrl+C and Ctrl+\\ go to the job.\n",
    "  --check [ACCOUNT]\n"
    "                    check the set-up without running anything: one line per\n"
    "                    item (ok:, warning:, fault:); status 0 with no fault, 1\n"
    "                    with one. ACCOUNT (root only): what a login of ACCOUNT\n"
    "                    meets, checked with its rights. The last step before an\n"
    "                    operator logs in.\n",
    "A timer for systemd is svmenu-job@.timer (systemctl enable --now\n"
    "svmenu-job@daily.timer).\n",
    "Environment:\n"
    "  SVMENU_DRIVE_C  the host directory that is drive C: (unset or empty: /)\n"
    "  COMSPEC         the command interpreter for the jobs (unset: the svcmd\n"
    "                  beside svmenu)\n"
    "  TERM            the terminal type\n"
    "  PATH            where svcmd looks for the tool's programs after the\n"
    "                  current directory\n"
    "Where the environment names none, SVMENU_DRIVE_C, COMSPEC and PATH come\n"
    "from /etc/svmenu.conf. For an account whose login shell is svmenu, however\n"
    "it is started (su, runuser, ssh), only from there, and a job runs only\n"
    "files the account cannot change.\n",
    "The manual: man svmenu (and man svcmd for the interpreter).\n",
};

OptionsAnswer help() { return {0, helpText(helpWords), {}}; }

OptionsAnswer versionAnswer() { return {0, versionText(), {}}; }

OptionsAnswer unknown(std::string_view option) { return usageError(unknownOptionMessage(option)); }

// getopt_long's values for the long options that have no letter.
constexpr int jobOption = 0x100;
constexpr int waitOption = 0x101;

}  // namespace

const HelpWords& posixHelpWords() { return helpWords; }

OptionsAnswer usageError(std::string_view message) { return usageErrorAnswer(message, usageLine); }

Options readOptions(int argc, char* const argv[]) {
  static const option longOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"job", required_argument, nullptr, jobOption},
      {"wait", optional_argument, nullptr, waitOption},
      {nullptr, 0, nullptr, 0},
  };
  // "+": stop at the first word that is not an option instead of moving the
  // words about; ":" tells a missing argument from an unknown option.
  // optind 0 starts getopt afresh; opterr 0 keeps its own messages out, the
  // program words its own.
  optind = 0;
  opterr = 0;
  Options options;
  JobOptionReader job;
  std::optional<OptionsAnswer> first;
  for (;;) {
    // The word getopt is about to read, to name a long option it refuses
    // (it sets optopt only for short ones).
    const int next = optind == 0 ? 1 : optind;
    const std::string_view word = next < argc && argv[next] ? argv[next] : "";
    const int got = getopt_long(argc, argv, "+:hV", longOptions, nullptr);
    if (got == -1) break;
    if (got == 'h' || got == 'V') {
      if (!first) first = got == 'h' ? help() : versionAnswer();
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
    if (word.starts_with("--") || optopt == 0) return {unknown(word), {}};
    const char letter[] = {'-', static_cast<char>(optopt), '\0'};
    return {unknown(letter), {}};
  }
  if (optind < argc) return {unknown(argv[optind]), {}};
  options.answer = first;
  if (!first) options.job = job.words();
  return options;
}

int deliverAnswer(const OptionsAnswer& answer) { return deliverProgramAnswer(answer); }

}  // namespace svmenu
