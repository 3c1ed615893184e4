#include "posix/login/start_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace svmenu {
namespace {

constexpr std::string_view ownPath = "/usr/bin/svmenu";

StartPlan plan(std::vector<std::string> words, bool terminals = true, bool accountsShell = false) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return planStart(static_cast<int>(words.size()), argv.data(),
                   {ownPath, terminals, terminals, [accountsShell] { return accountsShell; }});
}

// The plan as the tests below look at it: whether the start is a login's,
// the answer given instead of a start (with the command a login refused),
// and the job.
struct SeenStart {
  bool login = false;
  bool markedByArgv = false;
  std::optional<OptionsAnswer> answer;
  std::optional<std::string> refusedCommand;
  std::optional<JobRequest> job;
};

SeenStart read(std::vector<std::string> words, bool accountsShell = false) {
  const StartPlan started = plan(std::move(words), true, accountsShell);
  SeenStart kind;
  if (const auto* answer = std::get_if<AnswerStart>(&started)) kind.answer = answer->answer;
  if (const auto* refused = std::get_if<RefusedLogin>(&started)) {
    kind.login = true;
    kind.answer = refused->answer;
    kind.refusedCommand = refused->command;
  }
  if (const auto* job = std::get_if<JobStart>(&started)) {
    kind.login = job->login.login;
    kind.markedByArgv = job->login.markedByArgv;
    kind.job = job->job;
  }
  if (const auto* menu = std::get_if<MenuStart>(&started)) {
    kind.login = menu->login.login;
    kind.markedByArgv = menu->login.markedByArgv;
  }
  return kind;
}

TEST(Login, ArgvDecidesALoginAndWhatItRefuses) {
  struct Case {
    std::vector<std::string> argv;
    bool login;
    int status;  // -1: the menu runs
    std::string standardError;
  };
  const std::string noCommands(loginRunsNoCommandsLine);
  const Case cases[] = {
      {{"svmenu"}, false, -1, ""},
      {{"/usr/bin/svmenu"}, false, -1, ""},
      {{"-svmenu"}, true, -1, ""},   // login, sshd
      {{"-"}, true, -1, ""},
      {{"svmenu", "-c", "svmenu"}, true, -1, ""},  // ForceCommand svmenu
      {{"svmenu", "-c", "/usr/bin/svmenu"}, true, -1, ""},  // ForceCommand /usr/bin/svmenu
      {{"-svmenu", "-c", "svmenu"}, true, -1, ""},
      {{"svmenu", "-c", "ls"}, true, 2, noCommands},
      {{"svmenu", "-c", "/bin/svmenu"}, true, 2, noCommands},
      {{"svmenu", "-c", "svmenu "}, true, 2, noCommands},
      {{"svmenu", "-c", "svmenu -V"}, true, 2, noCommands},
      {{"svmenu", "-c"}, true, 2, noCommands},
      {{"svmenu", "-c", "svmenu", "more"}, true, 2, noCommands},
      {{"svmenu", "-c", ""}, true, 2, noCommands},
      // Other options as before.
      {{"svmenu", "-x"}, false, 2, "svmenu: unknown option '-x'\n" + std::string(usageLine)},
      {{"svmenu", "-V"}, false, 0, ""},
      // --job at a login runs under the login's rules; through -c it is a
      // command, which runs nothing.
      {{"-svmenu", "--job", "1"}, true, -1, ""},
      {{"-svmenu", "--job=daily", "--wait"}, true, -1, ""},
      {{"svmenu", "-c", "svmenu --job 1"}, true, 2, noCommands},
      {{"svmenu", "-c", "/usr/bin/svmenu --job daily"}, true, 2, noCommands},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const auto& word : c.argv) words += "[" + word + "]";
    SCOPED_TRACE(words);
    const SeenStart kind = read(c.argv);
    EXPECT_EQ(kind.login, c.login);
    EXPECT_EQ(kind.refusedCommand.has_value(), c.standardError == noCommands);
    if (c.status < 0) {
      EXPECT_FALSE(kind.answer.has_value());
    } else {
      ASSERT_TRUE(kind.answer.has_value());
      EXPECT_EQ(kind.answer->status, c.status);
      EXPECT_EQ(kind.answer->standardError, c.standardError);
    }
  }
}

// Outside a login, --job and --wait name the job, their values read once;
// -h and -V answer instead, and words that ask for nothing are a usage
// error.
TEST(Login, OutsideALoginTheJobsWordsNameTheJob) {
  using std::chrono::seconds;
  const struct {
    std::vector<std::string> argv;
    std::int16_t choice;                          // 0: none
    std::optional<std::optional<seconds>> wait;   // none: no --wait; then for ever or at most
    int status;                                   // -1: no answer
    std::string error;                            // the answer's first line
  } cases[] = {
      {{"svmenu", "--job", "1"}, 1, std::nullopt, -1, ""},
      {{"svmenu", "--job=Daily"}, 2, std::nullopt, -1, ""},
      {{"svmenu", "--wait", "--job", "restore"}, 4, std::optional<seconds>{}, -1, ""},
      {{"svmenu", "--job", "full", "--wait=30"}, 1, seconds(30), -1, ""},
      {{"svmenu", "--jo", "incremental"}, 3, std::nullopt, -1, ""},  // a long option cut short, as getopt reads it
      {{"svmenu", "--job"}, 0, std::nullopt, 2,
       "svmenu: --job needs a job (1 to 4, full, daily, incremental or restore)"},
      {{"svmenu", "--wait"}, 0, std::nullopt, 2, "svmenu: --wait goes with --job"},
      {{"svmenu", "--job", "1", "--job", "2"}, 0, std::nullopt, 2, "svmenu: one --job at a time"},
      {{"svmenu", "--job", "x", "--wait=y"}, 0, std::nullopt, 2,
       "svmenu: unknown job 'x' (1 to 4, full, daily, incremental or restore)"},
      {{"svmenu", "--job", "1", "-V"}, 0, std::nullopt, 0, ""},
      {{"svmenu", "--job", "1", "--wait", "5"}, 0, std::nullopt, 2, "svmenu: unknown option '5'"},  // --wait takes its seconds after '='
      {{"svmenu", "--job", "1", "extra"}, 0, std::nullopt, 2, "svmenu: unknown option 'extra'"},
      // Words as given, their control characters escaped on standard error.
      {{"svmenu", "--job", "\x1b[2J"}, 0, std::nullopt, 2,
       "svmenu: unknown job '\\x1b[2J' (1 to 4, full, daily, incremental or restore)"},
      {{"svmenu", "--job", "1", "--wait=\x9b" "1"}, 0, std::nullopt, 2,
       "svmenu: --wait takes a whole number of seconds, not '\\x9b1'"},
      {{"svmenu", "--\x1b]0;x\x07"}, 0, std::nullopt, 2, "svmenu: unknown option '--\\x1b]0;x\\x07'"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& word : c.argv) words += "[" + word + "]";
    SCOPED_TRACE(words);
    const SeenStart kind = read(c.argv);
    EXPECT_FALSE(kind.login);
    EXPECT_EQ(kind.job.has_value(), c.choice != 0);
    if (kind.job) {
      EXPECT_EQ(kind.job->choice, c.choice);
      EXPECT_EQ(kind.job->wait.has_value(), c.wait.has_value());
      if (kind.job->wait && c.wait) {
        EXPECT_EQ(kind.job->wait->atMost, *c.wait);
      }
    }
    if (c.status < 0) {
      EXPECT_FALSE(kind.answer.has_value());
    } else {
      ASSERT_TRUE(kind.answer.has_value());
      EXPECT_EQ(kind.answer->status, c.status);
      EXPECT_EQ(kind.answer->standardError.substr(0, kind.answer->standardError.find('\n')), c.error);
    }
  }
}

// What the job log names as the command a refused login was asked to run.
TEST(Login, ARefusedCommandIsTheWordsAfterMinusC) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"svmenu", "-c", "ls -la"}, "ls -la"},
      {{"svmenu", "-c", "svmenu", "more"}, "svmenu more"},
      {{"svmenu", "-c"}, ""},
      {{"-svmenu", "-c", "echo \x1b"}, "echo \x1b"},
  };
  for (const auto& [argv, command] : cases) {
    SCOPED_TRACE(command);
    const SeenStart kind = read(argv);
    ASSERT_TRUE(kind.refusedCommand.has_value());
    EXPECT_EQ(*kind.refusedCommand, command);
  }
  EXPECT_FALSE(read({"svmenu", "-c", "svmenu"}).refusedCommand.has_value());
  EXPECT_FALSE(read({"svmenu", "--help"}).refusedCommand.has_value());
  // A job asked of a login is no command: it runs under the login's rules.
  const SeenStart job = read({"-svmenu", "--job", "daily", "--wait"});
  EXPECT_FALSE(job.refusedCommand.has_value());
  EXPECT_TRUE(job.login);
  ASSERT_TRUE(job.job.has_value());
  EXPECT_EQ(job.job->choice, 2);
  EXPECT_FALSE(read({"svmenu", "--job", "daily"}).refusedCommand.has_value());
}

TEST(Login, ALoginNeedsATerminalOnBothSides) {
  for (const bool input : {false, true}) {
    for (const bool output : {false, true}) {
      for (const bool login : {false, true}) {
        std::vector<std::string> argv{login ? "-svmenu" : "svmenu"};
        std::vector<char*> words{argv[0].data(), nullptr};
        const StartPlan started = planStart(1, words.data(), {ownPath, input, output});
        const auto* refused = std::get_if<RefusedLogin>(&started);
        EXPECT_EQ(refused != nullptr, login && !(input && output));
        if (refused) {
          EXPECT_EQ(refused->reason, RefusedLogin::Reason::noTerminal);
          EXPECT_EQ(refused->answer.status, 2);
          EXPECT_EQ(refused->answer.standardError, loginNeedsTerminalLine);
        }
      }
    }
  }
  // What needs no terminal is answered first.
  EXPECT_TRUE(std::holds_alternative<AnswerStart>(plan({"-svmenu", "--help"}, false)));
  EXPECT_TRUE(std::holds_alternative<CheckStart>(plan({"-svmenu", "--check"}, false)));
}

// Whoever's login shell this program is gets a login whatever argv says:
// su without a dash, runuser and a timer's User= mark none. Its -c still
// runs nothing, its --job runs under the login's rules, and the plan says
// whether argv marked the login. An option's answer needs no passwd lookup.
TEST(Login, TheAccountsLoginShellMakesEveryStartALogin) {
  const std::string noCommands(loginRunsNoCommandsLine);
  const struct {
    std::vector<std::string> argv;
    bool markedByArgv;
    int status;  // -1: no answer
    std::string standardError;
    std::int16_t job;  // 0: none
  } cases[] = {
      {{"svmenu"}, false, -1, "", 0},                     // su operator, runuser -u operator -- svmenu
      {{"-svmenu"}, true, -1, "", 0},                     // su - operator
      {{"svmenu", "-c", "id"}, true, 2, noCommands, 0},   // su operator -c id
      {{"svmenu", "-c", "svmenu"}, true, -1, "", 0},      // sshd's ForceCommand
      {{"svmenu", "--job", "1"}, false, -1, "", 1},       // runuser -u operator -- svmenu --job 1
      {{"svmenu", "--job=restore", "--wait=5"}, false, -1, "", 4},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& word : c.argv) words += "[" + word + "]";
    SCOPED_TRACE(words);
    const SeenStart kind = read(c.argv, true);
    EXPECT_TRUE(kind.login);
    if (c.status < 0) {
      EXPECT_FALSE(kind.answer.has_value());
      EXPECT_EQ(kind.markedByArgv, c.markedByArgv);
    } else {
      ASSERT_TRUE(kind.answer.has_value());
      EXPECT_EQ(kind.answer->status, c.status);
      EXPECT_EQ(kind.answer->standardError, c.standardError);
    }
    EXPECT_EQ(kind.job.has_value() ? kind.job->choice : 0, c.job);
  }
  // Without a terminal its menu reads nothing; its job needs none.
  EXPECT_TRUE(std::holds_alternative<RefusedLogin>(plan({"svmenu"}, false, true)));
  EXPECT_TRUE(std::holds_alternative<JobStart>(plan({"svmenu", "--job", "1"}, false, true)));
  // No passwd lookup before an option is answered.
  std::string program = "svmenu";
  std::string help = "--help";
  char* argv[] = {program.data(), help.data(), nullptr};
  bool asked = false;
  planStart(2, argv, {ownPath, true, true, [&asked] { return asked = true; }});
  EXPECT_FALSE(asked);
}

// --check [ACCOUNT], as the first argument only.
TEST(Login, ACheckNamesOneAccountAtMost) {
  const auto check = [](std::vector<std::string> argv) -> std::optional<CheckRequest> {
    const StartPlan started = plan(std::move(argv));
    if (const auto* asked = std::get_if<CheckStart>(&started)) return asked->request;
    return std::nullopt;
  };
  EXPECT_EQ(check({"svmenu", "--check"}), CheckRequest{});
  EXPECT_EQ(check({"svmenu", "--check", "operator"}), CheckRequest{"operator"});
  EXPECT_EQ(check({"svmenu", "--check", "a", "b"}), std::nullopt);
  EXPECT_EQ(check({"svmenu", "--check", "-x"}), std::nullopt);
  EXPECT_EQ(read({"svmenu", "--check", "a", "b"}).answer->status, 2);
}

}  // namespace
}  // namespace svmenu
