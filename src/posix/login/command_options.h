#pragma once
// The options of the POSIX svmenu: -h/--help and -V/--version, answered
// before the terminal is touched, and --job JOB [--wait[=SECONDS]], which
// runs one job without the menu, read by the reader every platform shares;
// here are the POSIX usage and help words. The menu itself takes no
// arguments. (The check of a set-up, --check, and the -c of a login shell
// are read first, with the login's rules: start_plan.h.)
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

// Reads the arguments after argv[0] as every svmenu reads its options,
// with the POSIX help's words (menu/program_options.h: readProgramOptions,
// where the rules are). The argv is only read, never reordered.
ProgramOptions readOptions(int argc, char* const argv[]);

// A usage error of words that are options but ask for nothing (the message
// of JobWords::error): the message and the usage lines on standard error,
// usageStatus.
OptionsAnswer usageError(std::string_view message);

// Writes the answer to standard output and error; returns its status, or 1
// when the text could not be written (a full disk must not look like help
// given), saying so on standard error.
int deliverAnswer(const OptionsAnswer& answer);

}  // namespace svmenu
