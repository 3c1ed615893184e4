// The terminal lent to a child and taken back, in this process: the cursor
// query after the child, the keys typed meanwhile, late and lone escapes, and
// the keyboard discarded and started afresh.
#include "posix/tty/posix_terminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "posix/process_signals.h"
#include "support/raw_mode.h"

namespace svmenu {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::isRaw;
using testing::patience;

// The terminal lent to a child and taken back, in this process: standard
// input and output are pointed at a pseudo-terminal for the while.
class LentTerminal : public ::testing::Test {
protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = screenRows;
    size.ws_col = screenColumns;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    savedInput_ = ::dup(0);
    savedOutput_ = ::dup(1);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
  }
  void TearDown() override {
    restoreStandardFiles();
    ::close(master_);
    ::close(slave_);
  }
  // Standard input and output are the test's own again (for its reports).
  void restoreStandardFiles() {
    if (savedInput_ < 0) return;
    ::dup2(savedInput_, 0);
    ::dup2(savedOutput_, 1);
    ::close(savedInput_);
    ::close(savedOutput_);
    savedInput_ = savedOutput_ = -1;
  }
  void type(std::string_view bytes) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    (void)written;
  }
  // Types the bytes and waits until the terminal holds them for reading
  // (the pty hands them over a moment after the write). In raw mode the
  // terminal counts them; in the user's mode, which echoes, their echo shows
  // they have come (a control character echoes as two).
  bool typeAndWait(std::string_view bytes) {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    const bool canonical = (mode.c_lflag & ICANON) != 0;
    int before = 0;
    ::ioctl(slave_, FIONREAD, &before);
    sent();  // what the program sent before
    type(bytes);
    std::string echo;
    const auto end = Clock::now() + patience;
    for (;;) {
      int queued = 0;
      ::ioctl(slave_, FIONREAD, &queued);
      echo += sent();
      if (canonical ? echo.size() >= bytes.size() : queued >= before + static_cast<int>(bytes.size())) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(1ms);
    }
  }
  // Types the pieces from another thread, with a pause before each, while
  // the test waits for keys.
  std::thread typeLater(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
    return std::thread([this, pieces = std::move(pieces), pause] {
      for (const std::string& piece : pieces) {
        std::this_thread::sleep_for(pause);
        type(piece);
      }
    });
  }
  std::string sent() {
    std::string out;
    pollfd fd{master_, POLLIN, 0};
    char bytes[4096];
    while (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
      const ssize_t got = ::read(master_, bytes, sizeof bytes);
      if (got <= 0) break;
      out.append(bytes, static_cast<std::size_t>(got));
    }
    return out;
  }

  int master_ = -1;
  int slave_ = -1;
  int savedInput_ = -1;
  int savedOutput_ = -1;
};

TEST_F(LentTerminal, TheCursorQueryReadsTheReportAndKeepsKeysTypedMeanwhile) {
  // Results are checked once standard output is the test's own again.
  std::optional<Position> report;
  std::vector<std::string> keys;
  bool cookedForChild = false;
  bool rawAfter = false;
  std::string handOverBytes;
  {
    ProcessSignals signals;
    PosixTerminal terminal(signals);
    Screen screen;
    screen.setColors(14, 1);
    screen.write("hello");
    terminal.handOver(screen);
    cookedForChild = !isRaw([&] { termios t{}; ::tcgetattr(slave_, &t); return t; }());
    handOverBytes = sent();
    // The child typed ahead and left the cursor at row 7, column 12.
    type("ab\x1b[7;12R");
    terminal.takeBack();
    report = terminal.cursorPosition();
    rawAfter = isRaw([&] { termios t{}; ::tcgetattr(slave_, &t); return t; }());
    keys.push_back(terminal.readKey(KeyWait::no));
    keys.push_back(terminal.readKey(KeyWait::no));
    keys.push_back(terminal.readKey(KeyWait::no));
    terminal.finish(screen);
  }
  restoreStandardFiles();
  EXPECT_TRUE(cookedForChild);
  EXPECT_TRUE(rawAfter);
  EXPECT_EQ(report, (Position{7, 12}));
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", ""}));
  // The child starts with the cursor shown, in the menu's colours, paste off.
  EXPECT_NE(handOverBytes.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(handOverBytes.find("\x1b[?2004l"), std::string::npos);
  EXPECT_NE(handOverBytes.rfind("\x1b[93;44m"), std::string::npos) << handOverBytes;
}

TEST_F(LentTerminal, TakeBackReadsNoByteAndAsksNothing) {
  // Typed ahead while the child ran: what the next child reads stays in the
  // terminal until a key is asked for.
  bool typed = false;
  int queuedAfter = -1;
  std::string takeBackBytes;
  std::string key;
  {
    ProcessSignals signals;
    PosixTerminal terminal(signals);
    Screen screen;
    terminal.handOver(screen);
    typed = typeAndWait("y5");
    sent();
    terminal.takeBack();
    takeBackBytes = sent();
    ::ioctl(slave_, FIONREAD, &queuedAfter);
    key = terminal.readKey(KeyWait::yes);
    terminal.finish(screen);
  }
  restoreStandardFiles();
  EXPECT_TRUE(typed);
  EXPECT_EQ(queuedAfter, 2);
  EXPECT_EQ(takeBackBytes.find("\x1b[6n"), std::string::npos) << takeBackBytes;
  EXPECT_EQ(key, "y");
}

TEST_F(LentTerminal, TheCursorQueryWithoutAnAnswerGivesUpAndKeepsTheKeys) {
  std::optional<Position> report{Position{1, 1}};
  std::string key;
  {
    ProcessSignals signals;
    PosixTerminal terminal(signals);
    Screen screen;
    terminal.handOver(screen);
    type("3");
    terminal.takeBack();
    report = terminal.cursorPosition();
    key = terminal.readKey(KeyWait::no);
    terminal.finish(screen);
  }
  restoreStandardFiles();
  EXPECT_EQ(report, std::nullopt);
  EXPECT_EQ(key, "3");
}


std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST_F(LentTerminal, TheRestOfASequenceMayComeLateButALoneEscIsEscAtOnce) {
  // Each script: bytes typed at once, then pieces typed 100 ms apart, and
  // the keys read meanwhile. 100 ms is more than a lone Esc waits and less
  // than the rest of a begun sequence may take.
  struct Case {
    std::string first;
    std::vector<std::string> later;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"\x1b[1", {"5~x"}, {ext(63), "x"}},              // F5, never "5" and "~"
      {"\x1b[", {"1", "5", "~", "2"}, {ext(63), "2"}},  // F5 a byte at a time
      {"\x1b", {"1"}, {"\x1b", "1"}},                   // Esc, then a key of its own
      {"\x1b" "5", {"x"}, {ext(124), "x"}},             // Alt+5
      {"\x1b[200~5", {"1\r", "\x1b[201~y"}, {"y"}},     // a paste with pauses: ignored
      {"\xc3", {"\xa9"}, {"\xc3\xa9"}},                 // one character, cut in two
  };
  std::vector<std::vector<std::string>> got;
  {
    ProcessSignals signals;
    PosixTerminal terminal(signals);
    for (const Case& c : cases) {
      type(c.first);
      std::thread typist = typeLater(c.later, 100ms);
      std::vector<std::string> keys;
      for (std::size_t i = 0; i < c.keys.size(); ++i) keys.push_back(terminal.readKey(KeyWait::yes));
      typist.join();
      got.push_back(keys);
    }
    terminal.finish(Screen{});
  }
  restoreStandardFiles();
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], cases[i].keys) << "case " << i;
}

TEST_F(LentTerminal, DiscardingDropsQueuedKeysTypedBytesAndAHalfSequence) {
  std::string key;
  bool typed = false;
  {
    ProcessSignals signals;
    PosixTerminal terminal(signals);
    Screen screen;
    terminal.handOver(screen);
    // Keys the child left, then half a sequence: the cursor query queues the
    // keys and gives up on the report with the sequence still open.
    typed = typeAndWait("ab\x1b[1");
    terminal.takeBack();
    terminal.cursorPosition();
    typed = typeAndWait("cd") && typed;
    terminal.discardPendingKeys();
    type("5~");
    key = terminal.readKey(KeyWait::yes);
    terminal.finish(screen);
  }
  restoreStandardFiles();
  EXPECT_TRUE(typed);
  EXPECT_EQ(key, "5") << "the half sequence from before the discard took the key";
}

TEST_F(LentTerminal, TakeBackStartsTheKeyboardAfresh) {
  // A sequence left open when the terminal was lent must not swallow what
  // is typed after the child: the child had the keyboard in between.
  std::vector<std::string> keys;
  bool typed = false;
  {
    ProcessSignals signals;
    PosixTerminal terminal(signals);
    Screen screen;
    terminal.handOver(screen);
    typed = typeAndWait("a\x1b[");
    terminal.takeBack();
    terminal.cursorPosition();  // no report comes: the sequence is still open
    keys.push_back(terminal.readKey(KeyWait::no));
    terminal.handOver(screen);
    typed = typeAndWait("5") && typed;
    terminal.takeBack();
    keys.push_back(terminal.readKey(KeyWait::no));
    terminal.finish(screen);
  }
  restoreStandardFiles();
  EXPECT_TRUE(typed);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "5"}));
}

}  // namespace
}  // namespace svmenu
