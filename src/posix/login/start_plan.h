#pragma once
// What a start of svmenu is to do, decided in one place from argv and the
// few facts about the process that it needs, before anything is set up.
//
// A login is how an administrator gives an operator the five jobs and
// nothing else: the account's login shell is svmenu. It is started as one
// when its argv[0] begins with '-' (login, sshd, su -), or as `svmenu -c
// CMD` where CMD is "svmenu" or the program's own full path (sshd's
// ForceCommand with this login shell). Any other `-c CMD` is a command the
// account asked a shell to run: nothing runs; so is a --job given to a
// login. A login needs a terminal on standard input and output; without one
// it reads nothing.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "menu/job_request.h"
#include "posix/login/check_command.h"
#include "posix/login/command_options.h"

namespace svmenu {

inline constexpr std::string_view loginRunsNoCommandsLine =
    "svmenu: this account's login is the backup menu; it runs no commands\n";
inline constexpr std::string_view loginNeedsTerminalLine =
    "svmenu: this account's login is the backup menu; it needs a terminal\n";

// What the plan needs to know besides argv.
struct StartFacts {
  std::string_view ownPath;  // the running program's full path
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
};

// An option's answer (the help, the version, a usage error): given before
// anything else, and not logged.
struct AnswerStart {
  OptionsAnswer answer;
};

// A login that runs nothing: the refusal is logged, then given (status 2).
struct RefusedLogin {
  enum class Reason {
    command,     // asked to run a command: -c CMD, or --job
    noTerminal,  // standard input or output is no terminal
  };
  Reason reason;
  // The words of the command (after -c, or --job's), joined by blanks; empty
  // when none came.
  std::string command;
  OptionsAnswer answer;
};

// svmenu --check [ACCOUNT] (check_command.h).
struct CheckStart {
  CheckRequest request;
};

// One job without the menu (svmenu --job).
struct JobStart {
  bool login = false;
  JobRequest job;
};

// The menu, on the terminal of standard input and output.
struct MenuStart {
  bool login = false;
};

using StartPlan = std::variant<AnswerStart, RefusedLogin, CheckStart, JobStart, MenuStart>;

// Reads argv: the -c rule first (as its first argument, -c takes exactly
// one word), then --check (as the first argument, with one account at
// most; more is a usage error), then the options (command_options.h), then
// whether a login has its terminal.
StartPlan planStart(int argc, char* const argv[], const StartFacts& facts);

}  // namespace svmenu
