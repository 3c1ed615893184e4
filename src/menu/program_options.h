#pragma once
// The options of svmenu, read from the words after the program's name
// without the host's getopt: -h/--help and -V/--version, answered at once,
// and --job JOB [--wait[=SECONDS]], whose values job_request.h's
// JobOptionReader reads as they come. Every svmenu reads its options here,
// each platform with its own help's words (svmenu.exe's in
// main/svmenu_windows.cpp, the POSIX svmenu's in
// posix/login/command_options.h), and a test holds this reader to the
// answers of the host's getopt_long.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/job_request.h"
#include "menu/program_help.h"

namespace svmenu {

// What the program prints, and the status it ends with, instead of its
// menu.
struct ProgramAnswer {
  int status = 0;
  std::string standardOutput;
  std::string standardError;
};

struct ProgramOptions {
  // Instead of anything else: the help, the version or a usage error.
  std::optional<ProgramAnswer> answer;
  // What --job and --wait asked for, their values read once, in their
  // order (JobOptionReader).
  JobWords job;
};

// Reads the words as getopt_long reads "+:hV" with the long options help,
// version, job (its argument the rest of the word after "=", or else the
// next word, whatever it is) and wait (an argument after "=" only), each of
// them also cut short where no other begins the same way (--vers):
// - no words, or only "--": nothing; the menu runs;
// - -h/--help: helpText(help), status 0; -V/--version: versionText(),
//   status 0; the first of them counts, and either wins over --job;
// - --job and --wait: their job, or the usage error's message of what they
//   name (an unknown job, say);
// - anything else (an unknown option, an option given a value it takes
//   none of, a letter other than h and V after one "-", a word that is no
//   option, and every word after "--"): unknownOptionMessage and the usage
//   lines on standard error, status 2, whatever came before.
ProgramOptions readProgramOptions(const std::vector<std::string_view>& words, const HelpWords& help);

// A usage error: the message and the usage lines on standard error,
// status 2.
ProgramAnswer usageErrorAnswer(std::string_view message, std::string_view usage);

// Writes the answer to standard output and error; returns its status, or 1
// when the text could not be written (a full disk must not look like help
// given), saying so on standard error.
int deliverProgramAnswer(const ProgramAnswer& answer);

}  // namespace svmenu
