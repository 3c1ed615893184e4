// The keys at the menu's prompt in a real terminal: keys and key strings that
// choose nothing, the byte a rejected key does not send, keys typed ahead, and
// the terminal a job's child gets and the keys it leaves unread
// (menu_in_terminal.h has the fixture).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "posix/tty/menu_in_terminal.h"
#include "support/sequence_audit.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;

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

}  // namespace
}  // namespace svmenu::testing
