#pragma once
// The options of svmenu: -h/--help and -V/--version, answered before the
// terminal is touched, and --job JOB [--wait[=SECONDS]], which runs one job
// without the menu. The menu itself takes no arguments. (The check of a
// set-up, --check, and the -c of a login shell are read first, with the
// login's rules: start_plan.h.)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/program_help.h"
#include "menu/program_options.h"
#include "menu/job_request.h"

namespace svmenu {

// (The exit status of a usage error, usageStatus, is menu/job_request.h's.)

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
  // What --job and --wait asked for, read once as getopt gives their values
  // (menu/job_request.h: JobOptionReader, the same on every platform).
  JobWords job;
};

// Reads the arguments with getopt_long. No arguments (or only "--"):
// nothing, the menu runs. -h/--help: the help, status 0; -V/--version:
// "svmenu VERSION", status 0 (the first of them counts, and either one wins
// over --job). --job JOB (or --job=JOB) and --wait[=SECONDS]: their job.
// Anything else, a word that is not an option too: "svmenu: unknown option
// 'X'" and the usage line on standard error, status 2. Reads argv without
// reordering it.
Options readOptions(int argc, char* const argv[]);

// A usage error of words that getopt took but that ask for nothing: the
// message and the usage lines on standard error, usageStatus.
OptionsAnswer usageError(std::string_view message);

// Writes the answer to standard output and error; returns its status, or 1
// when the text could not be written (a full disk must not look like help
// given), saying so on standard error.
int deliverAnswer(const OptionsAnswer& answer);

}  // namespace svmenu
