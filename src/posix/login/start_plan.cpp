/*
 * Turns argv and a few facts about the process into one StartPlan, whose alternative says what the
 * start does. The first argument selects the -c rule, --check or the options, and refusals, checks
 * and answers return from there. What remains is a job or the menu, and only then is it settled
 * whether the start is a login. The order of the returns carries the rules, so moving one changes
 * them.
 */
#include "posix/login/start_plan.h"

#include <string>
#include <utility>

namespace svmenu {

namespace {

OptionsAnswer refusal(std::string_view line) { return {usageStatus, {}, std::string(line)}; }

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

RefusedLogin refusedCommand(int argc, char* const argv[], int first) {
  return {RefusedLogin::Reason::command, wordsFrom(argc, argv, first), refusal(loginRunsNoCommandsLine)};
}

// The null test must come before the string_view, which cannot be built from a null pointer.
bool isWord(char* const argv[], int argc, int i, std::string_view word) {
  return argc > i && argv[i] != nullptr && std::string_view(argv[i]) == word;
}

}  // namespace

StartPlan planStart(int argc, char* const argv[], const StartFacts& facts) {
  LoginMarks login;
  login.markedByArgv = argc > 0 && argv[0] != nullptr && argv[0][0] == '-';
  std::optional<JobRequest> job;
  if (isWord(argv, argc, 1, "-c")) {
    // argc is tested first, so a bare -c is refused without reading argv[2]. No account is looked
    // up before this refusal.
    if (argc != 3 || !namesThisProgram(argv[2], facts.ownPath)) return refusedCommand(argc, argv, 2);
    login.markedByArgv = true;
  } else if (isWord(argv, argc, 1, "--check")) {
    if (argc == 2) return CheckStart{};
    if (argc == 3 && argv[2] != nullptr && argv[2][0] != '-' && argv[2][0] != '\0')
      return CheckStart{CheckRequest{argv[2]}};
    return AnswerStart{
        OptionsAnswer{usageStatus, {}, "svmenu: --check takes one account at most\n" + std::string(usageLine)}};
  } else {
    ProgramOptions options = readOptions(argc, argv);
    if (options.answer) return AnswerStart{std::move(*options.answer)};
    if (!options.job.error.empty()) return AnswerStart{usageError(options.job.error)};
    job = options.job.job;
  }
  // A mark in argv skips the passwd lookup. Without one, an account whose shell is this program
  // gets login true and markedByArgv false.
  login.login = login.markedByArgv || facts.accountsShellIsThisProgram();
  // Returned before the terminal test, so a login's job can run from a timer.
  if (job) return JobStart{login, *job};
  if (login.login && !(facts.inputIsTerminal && facts.outputIsTerminal))
    return RefusedLogin{RefusedLogin::Reason::noTerminal, {}, refusal(loginNeedsTerminalLine)};
  return MenuStart{login};
}

}  // namespace svmenu
