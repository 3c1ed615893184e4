// svmenu as a user meets it: run in a pseudo-terminal and read back through a
// real terminal emulator, with a drive C that has the tool's directory and a
// command interpreter that only logs its calls. What the emulator shows is
// compared cell by cell with the screens' pictures, and the log says which
// jobs a run of keys really started: a key taken wrongly as a choice shows as
// a job too many, a stray 5 as the job that never came.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/pty_session.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"
#include "support/sequence_audit.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr Position promptCursor{22, 56};
// What the end of the program sends last: default colours, bracketed paste
// off, the cursor shown.
constexpr std::string_view endingBytes = "\x1b[0m\x1b[?2004l\x1b[?25h";

// The main menu while a key is awaited, with the marks of the entries in
// `marked` (screen_fixtures.h).
Screen menuAtPrompt(std::initializer_list<int> marked = {}) { return menuAtThePrompt(marked); }

Screen closingScreen() { return screenFromPictures(closingGlyphs, uniformColours('b'), Position{23, 1}); }

PtySession::Condition shows(const Screen& model) {
  return [model](const EmulatedTerminal& terminal) { return differences(terminal, model).empty(); };
}

// Bytes the program has read, as the kernel counts them (rchar in
// /proc/<pid>/io); nullopt where the kernel does not keep the count.
std::optional<long long> bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return std::nullopt;
}

class MenuInTerminal : public ::testing::Test {
protected:
  MenuInTerminal() {
    std::filesystem::create_directories(drive_.path() / "SAVANTOR");
    writeLoggingInterpreter(interpreter(), log());
  }

  std::filesystem::path interpreter() const { return tools_ / "interpreter"; }
  std::filesystem::path log() const { return tools_ / "log"; }

  std::unique_ptr<PtySession> start(PtyOptions options = {}) {
    options.environment.push_back({"SVMENU_DRIVE_C", drive_.path().string()});
    options.environment.push_back({"COMSPEC", interpreter().string()});
    return PtySession::start({SVMENU_BINARY}, std::move(options));
  }

  // The command line of every call of the interpreter, in order.
  std::vector<std::string> commands() const {
    std::vector<std::string> lines;
    for (const InterpreterCall& call : readInterpreterLog(log()))
      lines.push_back(call.arguments.empty() ? "" : call.arguments.back());
    return lines;
  }

  // The command lines the jobs of these choices run: each its copy, then its tool.
  static std::vector<std::string> jobs(std::initializer_list<int> choices) {
    const char* copies[] = {"", "COPY FULL.SV STARTUP.SV", "COPY DAILY.SV STARTUP.SV", "COPY INCR.SV STARTUP.SV",
                            "COPY RESTORE.SV STARTUP.SV"};
    std::vector<std::string> lines;
    for (const int choice : choices) {
      lines.push_back(copies[choice]);
      lines.push_back(choice == 4 ? "RESTORE" : "BACKUP");
    }
    return lines;
  }

  bool jobsRan(std::initializer_list<int> choices) const {
    // A record is written line by line: wait for the whole of the last one.
    return eventually([&] { return commands() == jobs(choices); });
  }

  TempDirectory drive_;
  TempDirectory tools_;
};

TEST_F(MenuInTerminal, EachScreenInTheEmulatorIsTheModelCellByCell) {
  auto run = start();
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->differences(menuAtPrompt());
  EXPECT_EQ(run->cursor(), promptCursor);
  EXPECT_FALSE(run->cursorVisible());

  run->send("1");
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1})))) << run->differences(menuAtPrompt({1}));
  EXPECT_EQ(run->cursor(), promptCursor);
  EXPECT_FALSE(run->cursorVisible());
  // The second bell comes while the menu waits; a key before it would drop it.
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& t) { return t.bells() >= 2; }));
  run->send("3");
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1, 3})))) << run->differences(menuAtPrompt({1, 3}));
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& t) { return t.bells() >= 4; }));
  EXPECT_EQ(run->bells(), 4);  // two at the end of each job

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(run->differences(closingScreen()), "");
  EXPECT_EQ(run->cursor(), (Position{23, 1}));
  EXPECT_TRUE(run->cursorVisible());
  EXPECT_EQ(commands(), jobs({1, 3}));
  // The last bytes leave no mode of the menu's on, and nothing follows them.
  const std::string output = run->output();
  EXPECT_TRUE(output.ends_with(endingBytes)) << spelt(output.substr(output.size() - 40));
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
}

// Keys as a terminal sends them, in pieces with a pause after each, with the
// terminal type that names the terminal which sends them (its terminfo
// entry lists them) and the locale.
struct NoChoice {
  const char* name;
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause;
  const char* term = "xterm-256color";
  const char* locale = "C.UTF-8";
};

std::ostream& operator<<(std::ostream& out, const NoChoice& keys) { return out << keys.name; }

class KeysAtThePrompt : public MenuInTerminal, public ::testing::WithParamInterface<NoChoice> {};

TEST_P(KeysAtThePrompt, NeverChooseAnEntry) {
  PtyOptions options;
  options.environment = {{"TERM", GetParam().term}, {"LANG", GetParam().locale}, {"LC_ALL", GetParam().locale}};
  auto run = start(options);
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  for (const std::string& piece : GetParam().pieces) {
    run->send(piece);
    std::this_thread::sleep_for(GetParam().pause);
  }
  // Then the operator chooses 4 and, once the menu is back, ends: that job,
  // and only that one, runs.
  run->send("4");
  ASSERT_TRUE(run->waitUntil([](const EmulatedTerminal& terminal) { return terminal.bells() >= 2; }))
      << run->screenText();
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0) << run->screenText();
  EXPECT_EQ(commands(), jobs({4}));
  if (std::string_view(GetParam().locale) == "C.UTF-8") {
    EXPECT_EQ(run->differences(closingScreen()), "");  // drawn in UTF-8
  }
}

// Each byte on its own, the pause well below the time the rest of a key
// string may take.
std::vector<std::string> byteByByte(std::string_view bytes) {
  std::vector<std::string> pieces;
  for (const char c : bytes) pieces.emplace_back(1, c);
  return pieces;
}

// The pauses are shorter than the time the rest of a begun sequence may take
// and, after a lone Esc, longer than the time the sequence has to begin.
const NoChoice noChoices[] = {
    {"F5", {"\x1b[15~"}, 0ms},
    {"F5_split_after_its_1", {"\x1b[1", "5~"}, 100ms},
    {"F5_a_byte_at_a_time", {"\x1b[", "1", "5", "~"}, 50ms},
    {"Alt_1_and_Alt_5", {"\x1b" "1", "\x1b" "5"}, 0ms},
    {"Esc_alone", {"\x1b"}, 100ms},
    {"cursor_keys", {"\x1b[A\x1b[B\x1bOC\x1bOD\x1b[1;5A\x1b[H\x1b[4~"}, 0ms},
    {"Shift_F3_in_the_shape_of_a_cursor_report", {"\x1b[1;2R"}, 0ms},
    {"F1_to_F4_and_Ctrl_F5", {"\x1bOP\x1bOQ\x1b[1;2R\x1bOS\x1b[15;5~"}, 0ms},
    {"Linux_console_F1_and_F5", {"\x1b[[A\x1b[[E"}, 0ms},
    {"rxvt_Shift_F5_and_Ctrl_F1", {"\x1b[15$\x1b[11^"}, 0ms},
    {"Alt_F5_rxvt_style", {"\x1b\x1b[15~"}, 0ms},
    {"keypad_in_application_mode", {"\x1bOq\x1bOu\x1bOy"}, 0ms},
    {"Alt_1_and_Ctrl_5_as_extended_keys", {"\x1b[27;3;49~\x1b[53;5u\x1b[49;3u"}, 0ms},
    {"pasted_digits", {"\x1b[200~12345\r\x1b[201~"}, 0ms},
    {"paste_split_with_a_pause", {"\x1b[200~1", "5\x1b[201~"}, 100ms},
    {"UTF_8_split", {"\xc3", "\xa9"}, 100ms},
    // The keys of the common emulators that say they are xterm-256color.
    {"PuTTY_F1_F2_and_keypad", {"\x1b[11~\x1b[12~\x1bOq\x1bOu"}, 0ms},
    {"VTE_and_Konsole_modified_keys", {"\x1b[1;2P\x1bO2Q\x1b[1;5H\x1b[3;3~\x1b[5;5~"}, 0ms},
    {"screen_and_tmux_keys", {"\x1bOA\x1b[1~\x1b[4~\x1bOP"}, 0ms},
    {"kitty_keypad_and_foot_Ctrl_5", {"\x1b[57400u\x1b[53;5u\x1b[1;5P"}, 0ms},
    // Every class of key string in the terminfo database, each with TERM
    // naming the terminal that sends it, at once and a byte at a time.
    // 8-bit C1 introducers: CSI 1 1 ~, CSI 0 0 5 z, APC 1 ST.
    {"xterm_8bit_F1", {"\x9b" "11~"}, 0ms, "xterm-8bit"},
    {"xterm_8bit_F1_a_byte_at_a_time", byteByByte("\x9b" "11~"), 5ms, "xterm-8bit"},
    {"d211_F5", {"\x9b" "005z"}, 0ms, "d211"},
    {"d211_F5_a_byte_at_a_time", byteByByte("\x9b" "005z"), 5ms, "d211"},
    {"ti928_8_End", {"\x9f" "1\x9c"}, 0ms, "ti928-8"},
    {"ti928_8_End_a_byte_at_a_time", byteByByte("\x9f" "1\x9c"), 5ms, "ti928-8"},
    // And the introducers in the locale's own form, for any TERM.
    {"C1_CSI_in_UTF_8", {"\xc2\x9b" "15~\xc2\x8f" "P"}, 0ms},
    {"C1_CSI_in_the_C_locale", {"\x9b" "15~\x8f" "P"}, 0ms, "xterm-256color", "C"},
    // And in the other form: a cursor-position reply that would give 1 and
    // 5 if it were cut into keys.
    {"C1_CSI_byte_in_UTF_8", {"\x9b" "1;5R"}, 0ms},
    {"C1_CSI_byte_in_UTF_8_a_byte_at_a_time", byteByByte("\x9b" "1;5R"), 5ms},
    {"C1_CSI_character_in_the_C_locale", {"\xc2\x9b" "1;5R"}, 0ms, "xterm-256color", "C"},
    {"C1_CSI_character_in_the_C_locale_a_byte_at_a_time", byteByByte("\xc2\x9b" "1;5R"), 5ms, "xterm-256color",
     "C"},
    {"C1_OSC_with_a_character_holding_0x9C_in_UTF_8", {"\x9d" "0;\xe2\x9c\x93 15\x9c"}, 0ms},
    // ESC and an intermediate or a letter, then digits.
    {"ibm3151_clear_tabs", {"\x1b 1"}, 0ms, "ibm3151"},
    {"ibm3151_clear_tabs_a_byte_at_a_time", byteByByte("\x1b 1"), 5ms, "ibm3151"},
    {"emu_F11", {"\x1b" "F11"}, 0ms, "emu"},
    {"emu_F11_a_byte_at_a_time", byteByByte("\x1b" "F11"), 5ms, "emu"},
    {"visa50_F1", {"\x1b" "001"}, 0ms, "visa50"},
    {"dwk_F1", {"\x1b" "f1"}, 0ms, "dwk"},
    {"ti931_F1", {"\x1b" "i1"}, 0ms, "ti931"},
    {"minitel12_80_F11", {"\x1bOP1"}, 0ms, "minitel12-80"},
    {"minitel12_80_F11_a_byte_at_a_time", byteByByte("\x1bOP1"), 5ms, "minitel12-80"},
    // Led by another control byte.
    {"adm12_F1", {"\x01" "1\r"}, 0ms, "adm12"},
    {"adm12_F1_a_byte_at_a_time", byteByByte("\x01" "1\r"), 5ms, "adm12"},
    {"hds200_F1", {"\x1c" "001\r"}, 0ms, "hds200"},
    {"hds200_F1_a_byte_at_a_time", byteByByte("\x1c" "001\r"), 5ms, "hds200"},
    {"ncr160vppp_F1", {"\x02" "1\r"}, 0ms, "ncr160vppp"},
    {"d200_F31", {"\x1e" "1"}, 0ms, "d200"},
    {"d200_F31_a_byte_at_a_time", byteByByte("\x1e" "1"), 5ms, "d200"},
    {"minitel1b_F11", {"\x19" "1"}, 0ms, "minitel1b"},
    {"ansi_sys_F1_and_F5", {std::string("\0;\0?", 4)}, 0ms, "ansi.sys"},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeysAtThePrompt, ::testing::ValuesIn(noChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuInTerminal, ARejectedKeySendsNoByte) {
  auto run = start();
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->screenText();
  const auto readBefore = bytesRead(run->pid());
  if (!readBefore) GTEST_SKIP() << "the kernel does not count the bytes a process reads";

  // Each rejected key draws the prompt again and presents the screen: a
  // presentation identical to the last, which must send nothing.
  // The keys are read, each dealt with, before a resize can be acted on (the
  // program looks at signals only while it waits), so whatever they sent
  // stands between the mark and the repaint the resize brings.
  // 'x', F5, Alt+1, more keys that are no choice, Ctrl+Up, F1, Shift+F3 and
  // a paste of digits.
  const std::string keys = "x" "\x1b[15~" "\x1b" "1" "9\r0 " "\x1b[1;5A" "\x1bOP" "\x1b[1;2R"
                           "\x1b[200~12345\x1b[201~";
  const OutputMark beforeKeys = run->mark();
  run->send(keys);
  ASSERT_TRUE(eventually([&] { return bytesRead(run->pid()) >= *readBefore + static_cast<long long>(keys.size()); }));
  // The conditions look at the raw output too, so they are polled rather
  // than given to waitUntil (which holds the output while it looks).
  const auto repainted = [&run](OutputMark since) {
    return eventually([&] {
      return run->outputSince(since).find("\x1b[2J") != std::string::npos && run->differences(menuAtPrompt()).empty();
    });
  };
  run->resize(26, 80);
  ASSERT_TRUE(repainted(beforeKeys)) << run->screenText();
  const std::string afterKeys = run->outputSince(beforeKeys);

  // A repaint alone, for comparison.
  const OutputMark beforeResize = run->mark();
  run->resize(27, 80);
  ASSERT_TRUE(repainted(beforeResize)) << run->screenText();
  EXPECT_EQ(spelt(afterKeys), spelt(run->outputSince(beforeResize)));

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(commands(), jobs({}));
}

// Keys typed before the menu is even drawn are kept: "x" is rejected and "3"
// chooses its job. The "1" was typed ahead of that job, which did not read
// it, so it is thrown away when the job has ended: the menu waits for a key
// typed after that.
TEST_F(MenuInTerminal, ChoicesTypedAheadStartOneJobAndWhatTheJobLeftIsThrownAway) {
  auto run = start();
  run->send("x31");
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({3})))) << run->differences(menuAtPrompt({3}));
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_EQ(commands(), jobs({3}));
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0) << run->screenText();
  EXPECT_EQ(commands(), jobs({3}));
  EXPECT_EQ(run->differences(closingScreen()), "");
}

// An interpreter that holds on until the test lets it go.
class MenuWithAWaitingJob : public MenuInTerminal {
protected:
  MenuWithAWaitingJob() {
    writeLoggingInterpreter(interpreter(), log(), "while [ ! -e '" + release().string() + "' ]; do sleep 0.01; done");
  }
  std::filesystem::path release() const { return tools_ / "release"; }
  void letGo() const { writeFile(release(), ""); }
};

TEST_F(MenuWithAWaitingJob, TheChildGetsTheUsersTerminalAndKeysItLeavesUnreadAreThrownAway) {
  auto run = start();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(run->mode().has_value());
  const termios menuMode = *run->mode();
  EXPECT_FALSE(sameMode(menuMode, run->modeBefore()));

  const OutputMark beforeJob = run->mark();
  run->send("1");
  ASSERT_TRUE(eventually([&] { return commands().size() == 1; })) << run->screenText();
  // While the copy runs: the user's own mode, the cursor shown, paste off.
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
  // (What the menu sent before the child may still be on its way to the emulator.)
  EXPECT_TRUE(run->waitUntil([](const EmulatedTerminal& terminal) { return terminal.cursorVisible(); }));
  EXPECT_TRUE(eventually([&] { return run->outputSince(beforeJob).find("\x1b[?2004l") != std::string::npos; }))
      << spelt(run->outputSince(beforeJob));

  // Typed while the job runs and not read by it: thrown away when the job
  // has ended, so neither "2" nor "5" acts at the menu.
  run->send("x25");
  letGo();
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1})))) << run->differences(menuAtPrompt({1}));
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(run->running());
  EXPECT_EQ(commands(), jobs({1}));
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0) << run->screenText();
  EXPECT_EQ(commands(), jobs({1}));
  EXPECT_EQ(run->differences(closingScreen()), "");
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
}

TEST_F(MenuInTerminal, ASmallTerminalShowsANoticeAndThePictureComesBackWhenLargeEnough) {
  auto run = start();
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->screenText();

  run->resize(20, 60);
  ASSERT_TRUE(run->waitForText(1, "Please enlarge the terminal to 80 x 25 (it is 60 x 20).")) << run->screenText();
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(run->rowText(row), std::string(60, ' ')) << run->screenText();
  // Keys keep the notice, and none acts: the operator cannot see the menu.
  run->send("x2");
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(commands().empty());
  run->resize(24, 100);
  ASSERT_TRUE(run->waitForText(1, "(it is 100 x 24).")) << run->screenText();

  run->resize(25, 80);
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->differences(menuAtPrompt());
  EXPECT_EQ(run->cursor(), promptCursor);
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(run->differences(closingScreen()), "");
}

// Started in a terminal one row and one column too small: 1 to 5 under the
// notice start nothing and end nothing; once it is 80 x 25 the menu is back,
// and only the keys typed after that count.
TEST_F(MenuInTerminal, NoKeyActsUnderTheNoticeAndOnlyLaterKeysCount) {
  PtyOptions options;
  options.rows = 24;
  options.columns = 79;
  auto run = start(options);
  ASSERT_TRUE(run->waitForText(1, "Please enlarge the terminal to 80 x 25 (it is 79 x 24).")) << run->screenText();
  for (const char* key : {"1", "2", "3", "4", "5"}) run->send(key);
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(run->running());
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(run->bells(), 0);
  EXPECT_NE(run->rowText(1).find("Please enlarge the terminal"), std::string::npos) << run->screenText();

  run->resize(25, 80);
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->differences(menuAtPrompt());
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(commands().empty());
  run->send("1");
  EXPECT_TRUE(jobsRan({1}));
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1})))) << run->differences(menuAtPrompt({1}));
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(run->differences(closingScreen()), "");
  EXPECT_EQ(commands(), jobs({1}));
}

TEST_F(MenuInTerminal, ATerminalThatNeverAnswersTheCursorQueryDoesNotHoldTheMenu) {
  PtyOptions options;
  options.answerQueries = false;
  auto run = start(options);
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  run->send("1");
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1})))) << run->differences(menuAtPrompt({1}));
  // The clear after each command means the menu never needs to know where a
  // command left the cursor, so it never asks.
  EXPECT_EQ(run->output().find("\x1b[6n"), std::string::npos);
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(commands(), jobs({1}));
}

// Standard output that takes nothing: the menu still reads its keys, runs
// its jobs and ends, and gives the keyboard back.
struct LostOutput {
  const char* name;
  const char* script;  // sh, with the program as $0
  const char* keys;  // typed once the keyboard is raw, if any; then "5" until the end
  const char* ending;  // what the script shows at the end
  std::initializer_list<int> jobs;
};

std::ostream& operator<<(std::ostream& out, const LostOutput& lost) { return out << lost.name; }

class MenuWithoutItsOutput : public MenuInTerminal, public ::testing::WithParamInterface<LostOutput> {};

TEST_P(MenuWithoutItsOutput, EndsAndRestoresTheTerminal) {
  PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", drive_.path().string()}, {"COMSPEC", interpreter().string()}};
  PtySession run({"/bin/sh", "-c", GetParam().script, SVMENU_BINARY}, options);
  if (*GetParam().keys != '\0') {
    ASSERT_TRUE(eventually([&] { return run.mode() && !sameMode(*run.mode(), run.modeBefore()); }))
        << "the keyboard never went raw";
    run.send(GetParam().keys);
    // A "5" typed while the job runs is thrown away with what the job left:
    // type it until the menu, back from the job, takes it.
    ASSERT_TRUE(jobsRan(GetParam().jobs));
    for (int i = 0; i < 100 && run.running(); ++i) {
      run.send("5");
      eventually([&] { return !run.running(); }, 200ms);
    }
  }
  EXPECT_EQ(run.waitForExit(), 0);
  EXPECT_NE(run.screenText().find(GetParam().ending), std::string::npos) << run.screenText();
  EXPECT_EQ(commands(), jobs(GetParam().jobs));
  ASSERT_TRUE(run.mode().has_value());
  EXPECT_TRUE(sameMode(*run.mode(), run.modeBefore())) << describeMode(*run.mode());
}

const LostOutput lostOutputs[] = {
    // Every write fails: the menu goes on blind.
    {"closed", "\"$0\" >&-; echo \"ended with $?\" >&2", "1", "ended with 0", {1}},
    // The reader is gone before the first frame: SIGPIPE ends the program
    // at its first wait, as it would end any program writing to a pipe.
    {"broken_pipe", "{ sleep 0.2; \"$0\"; echo \"ended with $?\" >&2; } | true", "", "ended with 141", {}},
};

INSTANTIATE_TEST_SUITE_P(Outputs, MenuWithoutItsOutput, ::testing::ValuesIn(lostOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// How the program ends, and with what status.
struct Ending {
  const char* name;
  int signal;  // 0: by a key
  bool withoutToolDirectory;
  int status;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) { return out << ending.name; }

class EndingInTerminal : public MenuInTerminal, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingInTerminal, GivesTheTerminalBackAsItWas) {
  if (GetParam().withoutToolDirectory) std::filesystem::remove(drive_.path() / "SAVANTOR");
  auto run = start();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  if (GetParam().signal != 0) {
    run->signal(GetParam().signal);
  } else if (GetParam().withoutToolDirectory) {
    // A key typed with the choice is dropped by the report's pause; so are
    // keys typed during it: type until one ends the program.
    run->send("1x");
    ASSERT_TRUE(run->waitUntil(anyRowShows("Hit any key to return to system"))) << run->screenText();
    EXPECT_NE(run->screenText().find("Path not found"), std::string::npos) << run->screenText();
    for (int i = 0; i < 100 && run->running(); ++i) {
      run->send("y");
      eventually([&] { return !run->running(); }, 200ms);
    }
  } else {
    run->send("5");
  }
  EXPECT_EQ(run->waitForExit(), GetParam().status) << run->screenText();
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
  EXPECT_TRUE(run->cursorVisible());
  std::string output = run->output();
  if (GetParam().withoutToolDirectory) {
    // After the terminal's last bytes, standard error's one line of the
    // host's side: the host path that was looked for, and where drive C came
    // from. Plain text, which changes no mode.
    const std::string hostLine = "svmenu: C:\\SAVANTOR is " + (drive_.path() / "SAVANTOR").string() +
                                 " (drive C: from SVMENU_DRIVE_C in the environment): No such file or directory\r\n";
    EXPECT_TRUE(output.ends_with(hostLine)) << spelt(output.substr(output.size() - 200));
    if (output.ends_with(hostLine)) output.resize(output.size() - hostLine.size());
  }
  EXPECT_TRUE(output.ends_with(endingBytes)) << spelt(output.substr(output.size() - 40));
  EXPECT_EQ(commands(), jobs({}));
}

const Ending endings[] = {
    {"choice_5", 0, false, 0},
    {"fatal_error", 0, true, 1},
    {"SIGTERM", SIGTERM, false, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, false, 128 + SIGHUP},
    {"SIGINT", SIGINT, false, 128 + SIGINT},
    {"SIGQUIT", SIGQUIT, false, 128 + SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(Endings, EndingInTerminal, ::testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

// Input that never runs dry: the wait for a key returns at once with input
// ready every time, and a signal that waits, blocked, to be delivered is
// never delivered by it. SIGTERM and SIGHUP must end the menu all the same.
struct Flood {
  const char* name;
  bool fromPipe;  // else keys typed on the terminal without a pause
  int signal;
  int status;
};

std::ostream& operator<<(std::ostream& out, const Flood& flood) { return out << flood.name; }

class FloodedMenu : public MenuInTerminal, public ::testing::WithParamInterface<Flood> {};

TEST_P(FloodedMenu, EndsOnATerminatingSignal) {
  PtyOptions options;
  if (GetParam().fromPipe) {
    options.input = std::string(64, 'x');
    options.inputRepeats = true;
  }
  auto run = start(std::move(options));
  std::atomic<bool> flooding{true};
  std::thread typist;
  if (!GetParam().fromPipe) {
    typist = std::thread([&] {
      while (flooding) run->send(std::string(64, 'x'), 50ms);
    });
  }
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  // The menu is reading the flood: its read count keeps rising.
  const auto before = bytesRead(run->pid());
  if (before) {
    EXPECT_TRUE(eventually([&] { return bytesRead(run->pid()).value_or(0) > *before + 1000; }));
  }
  run->signal(GetParam().signal);
  const auto status = run->waitForExit();
  flooding = false;
  if (typist.joinable()) typist.join();
  EXPECT_EQ(status, GetParam().status) << run->screenText();
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
  EXPECT_TRUE(run->cursorVisible());
  EXPECT_EQ(commands(), jobs({}));
}

const Flood floods[] = {
    {"pipe_SIGTERM", true, SIGTERM, 128 + SIGTERM},
    {"pipe_SIGHUP", true, SIGHUP, 128 + SIGHUP},
    {"keys_SIGTERM", false, SIGTERM, 128 + SIGTERM},
    {"keys_SIGHUP", false, SIGHUP, 128 + SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Floods, FloodedMenu, ::testing::ValuesIn(floods),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svmenu::testing
