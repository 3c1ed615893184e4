#pragma once
// Whether svmenu runs as an account's login, and what a login refuses.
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
#include <vector>

#include "posix/command_options.h"
#include "posix/login/check_command.h"

namespace svmenu {

inline constexpr std::string_view loginRunsNoCommandsLine =
    "svmenu: this account's login is the backup menu; it runs no commands\n";
inline constexpr std::string_view loginNeedsTerminalLine =
    "svmenu: this account's login is the backup menu; it needs a terminal\n";

struct StartKind {
  bool login = false;
  // Instead of the menu: the refusal of a command (status 2), or the answer
  // to an option (command_options.h).
  std::optional<OptionsAnswer> answer;
  // With a refusal of a command: the words after -c (or a --job's words),
  // joined by blanks (empty when none came), for the job log.
  std::optional<std::string> refusedCommand;
  // svmenu --check [ACCOUNT] instead of the menu (check_command.h).
  std::optional<CheckRequest> check;
  // Instead of the menu, when there is no answer: the words of --job and
  // --wait (Options::jobWords). Never at a login.
  std::vector<std::string> jobWords;
};

// Reads argv: the -c rule first (as its first argument, -c takes exactly
// one word), then --check (as the first argument, with one account at
// most; more is a usage error, status 2), then the options. `ownPath` is
// the running program's full path.
StartKind readStartKind(int argc, char* const argv[], std::string_view ownPath);

// At a login, the refusal when standard input or output is not a terminal.
std::optional<OptionsAnswer> refuseLoginWithoutTerminal(bool login, bool inputIsTerminal, bool outputIsTerminal);

}  // namespace svmenu
