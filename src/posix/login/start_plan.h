#pragma once
// What a start of svmenu is to do, decided in one place from argv and the
// few facts about the process that it needs, before anything is set up.
//
// A login is how an administrator gives an operator the five jobs and
// nothing else: the account's login shell is svmenu. Every start by such an
// account (the passwd entry of the real uid names this program as its
// shell) is a login, however it was started: `su operator` without a dash,
// `runuser`, a timer's User= start it with no mark of a login in argv, and
// the account's own environment must not choose what the menu runs. A
// start is a login too when argv marks it one: argv[0] begins with '-'
// (login, sshd, su -), or it is `svmenu -c CMD` where CMD is "svmenu" or the
// program's own full path (sshd's ForceCommand with this login shell).
//
// Any other `-c CMD` is a command the account asked a shell to run: nothing
// runs. --job at a login runs under the login's rules, as the account's
// menu would run the same job. A login's menu needs a terminal on standard
// input and output; without one it reads nothing.
#include <functional>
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
  // Whether the passwd entry of the real uid names this program as its
  // login shell; asked only once an option's answer is ruled out (no passwd
  // lookup for --help).
  std::function<bool()> accountsShellIsThisProgram = [] { return false; };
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

// Whether a start is a login, and whether argv marked it as one (for the
// log: a login that argv does not mark is an account's whose shell is this
// program, started as su without a dash or runuser start it).
struct LoginMarks {
  bool login = false;
  bool markedByArgv = false;
  bool operator==(const LoginMarks&) const = default;
};

// One job without the menu (svmenu --job).
struct JobStart {
  LoginMarks login;
  JobRequest job;
};

// The menu, on the terminal of standard input and output.
struct MenuStart {
  LoginMarks login;
};

using StartPlan = std::variant<AnswerStart, RefusedLogin, CheckStart, JobStart, MenuStart>;

// Reads argv: the -c rule first (as its first argument, -c takes exactly
// one word), then --check (as the first argument, with one account at
// most; more is a usage error), then the options (command_options.h), then
// whether a login has its terminal.
StartPlan planStart(int argc, char* const argv[], const StartFacts& facts);

}  // namespace svmenu
