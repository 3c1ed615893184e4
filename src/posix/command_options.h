#pragma once
// The options of svmenu: -h/--help and -V/--version, answered before the
// terminal is touched. The menu itself takes no arguments. (The check of a
// set-up, --check, is read with the login's rules: posix/login/start_kind.h.)
#include <optional>
#include <string>
#include <string_view>

namespace svmenu {

inline constexpr std::string_view usageLine =
    "usage: svmenu [-h | --help] [-V | --version] | svmenu --check [ACCOUNT]\n";

// What the program prints and the status it ends with instead of running
// the menu.
struct OptionsAnswer {
  int status = 0;
  std::string standardOutput;
  std::string standardError;
};

// Reads the arguments with getopt_long. No arguments (or only "--"):
// nothing, the menu runs. -h/--help: the help, status 0; -V/--version:
// "svmenu VERSION", status 0 (the first of them counts). Anything else, a
// word that is not an option too: "svmenu: unknown option 'X'" and the
// usage line on standard error, status 2. Reads argv without reordering it.
std::optional<OptionsAnswer> answerOptions(int argc, char* const argv[]);

// Writes the answer to standard output and error; returns its status, or 1
// when the text could not be written (a full disk must not look like help
// given), saying so on standard error.
int deliverAnswer(const OptionsAnswer& answer);

}  // namespace svmenu
