#include "posix/login/start_kind.h"

#include <string>
#include <utility>

namespace svmenu {

namespace {

OptionsAnswer refusal(std::string_view line) { return {2, {}, std::string(line)}; }

// What sshd's ForceCommand or a user's `svmenu -c svmenu` asks for: the menu.
bool namesThisProgram(std::string_view command, std::string_view ownPath) {
  return command == "svmenu" || (!ownPath.empty() && command == ownPath);
}

// argv[first] onwards, joined by blanks: the command a login refuses, for
// the log.
std::string wordsFrom(int argc, char* const argv[], int first) {
  std::string command;
  for (int i = first; i < argc && argv[i] != nullptr; ++i) {
    if (i > first) command += ' ';
    command += argv[i];
  }
  return command;
}

}  // namespace

StartKind readStartKind(int argc, char* const argv[], std::string_view ownPath) {
  StartKind kind;
  kind.login = argc > 0 && argv[0] != nullptr && argv[0][0] == '-';
  if (argc > 1 && argv[1] != nullptr && std::string_view(argv[1]) == "-c") {
    if (argc != 3 || !namesThisProgram(argv[2], ownPath)) {
      kind.login = true;
      kind.answer = refusal(loginRunsNoCommandsLine);
      kind.refusedCommand = wordsFrom(argc, argv, 2);
      return kind;
    }
    kind.login = true;
    return kind;
  }
  if (argc > 1 && argv[1] != nullptr && std::string_view(argv[1]) == "--check") {
    if (argc == 2) {
      kind.check = CheckRequest{};
    } else if (argc == 3 && argv[2] != nullptr && argv[2][0] != '-' && argv[2][0] != '\0') {
      kind.check = CheckRequest{argv[2]};
    } else {
      kind.answer = OptionsAnswer{2, {}, "svmenu: --check takes one account at most\n" + std::string(usageLine)};
    }
    return kind;
  }
  Options options = readOptions(argc, argv);
  kind.answer = std::move(options.answer);
  if (kind.answer) return kind;
  // A login runs the menu and nothing else: a job asked of it is a command.
  if (kind.login && !options.jobWords.empty()) {
    kind.answer = refusal(loginRunsNoCommandsLine);
    kind.refusedCommand = wordsFrom(argc, argv, 1);
    return kind;
  }
  kind.jobWords = std::move(options.jobWords);
  return kind;
}

std::optional<OptionsAnswer> refuseLoginWithoutTerminal(bool login, bool inputIsTerminal, bool outputIsTerminal) {
  if (login && !(inputIsTerminal && outputIsTerminal)) return refusal(loginNeedsTerminalLine);
  return std::nullopt;
}

}  // namespace svmenu
