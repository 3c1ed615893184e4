#pragma once
// The options of svmenu: -h/--help and -V/--version, answered before the
// terminal is touched, and --job JOB [--wait[=SECONDS]], which runs one job
// without the menu. The menu itself takes no arguments. (The check of a
// set-up, --check, is read with the login's rules: posix/login/start_kind.h.)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/program_help.h"
#include "menu/program_options.h"

namespace svmenu {

inline constexpr std::string_view usageLine =
    "usage: svmenu [-h | --help] [-V | --version] | svmenu --check [ACCOUNT]\n"
    "       svmenu --job JOB [--wait[=SECONDS]]\n";

// The help's words of the POSIX host, around the words every platform
// shares (menu/program_help.h).
const HelpWords& posixHelpWords();

// What the program prints and the status it ends with instead of running
// the menu.
using OptionsAnswer = ProgramAnswer;

// What the arguments ask for.
struct Options {
  // Instead of anything else: the help, the version or a usage error.
  std::optional<OptionsAnswer> answer;
  // --job and --wait as they were given, each written as one word
  // ("--job=JOB", "--wait", "--wait=SECONDS"; a --job with nothing after it
  // as "--job"), in their order. What they name is read by the program's
  // entry (menu/job_request.h: readJobWords), the same on every platform.
  std::vector<std::string> jobWords;
};

// Reads the arguments with getopt_long. No arguments (or only "--"):
// nothing, the menu runs. -h/--help: the help, status 0; -V/--version:
// "svmenu VERSION", status 0 (the first of them counts, and either one wins
// over --job). --job JOB (or --job=JOB) and --wait[=SECONDS]: their words.
// Anything else, a word that is not an option too: "svmenu: unknown option
// 'X'" and the usage line on standard error, status 2. Reads argv without
// reordering it.
Options readOptions(int argc, char* const argv[]);

// A usage error of words that getopt took but that ask for nothing: the
// message and the usage lines on standard error, status 2.
OptionsAnswer usageError(std::string_view message);

// Writes the answer to standard output and error; returns its status, or 1
// when the text could not be written (a full disk must not look like help
// given), saying so on standard error.
int deliverAnswer(const OptionsAnswer& answer);

}  // namespace svmenu
