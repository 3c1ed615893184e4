// The real terminal, seen from outside: svmenu runs in a pseudo-terminal as
// it would in a terminal window (support/pty_session.h), and the tests look
// at the terminal's mode, the bytes it was sent and the exit status. Then
// the terminal lent to a child and taken back, in this process.
#include "posix/tty/posix_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "posix/process_signals.h"
#include "support/eventually.h"
#include "support/host_fixture.h"
#include "support/pty_session.h"

namespace svmenu {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::describeMode;
using testing::eventually;
using testing::PtyOptions;
using testing::PtySession;
using testing::sameMode;

// Generous: a loaded CI machine with sanitizers is slow.
constexpr auto patience = 30s;
constexpr std::string_view prompt = " Please choose only from 1 to 5 ";

bool isRaw(const termios& t) {
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0;
}

bool rawNow(const PtySession& run) {
  const auto mode = run.mode();
  return mode && isRaw(*mode);
}
bool restored(const PtySession& run) {
  const auto mode = run.mode();
  return mode && sameMode(*mode, run.modeBefore());
}
std::string modeNow(const PtySession& run) {
  const auto mode = run.mode();
  return mode ? describeMode(*mode) : "no mode";
}

// A drive C with the tool's directory, and /bin/true as the command
// interpreter: every job runs, and does nothing.
class JobDrive {
public:
  JobDrive() { std::filesystem::create_directories(drive_ / "SAVANTOR"); }
  testing::EnvChanges environment() const {
    return {{"SVMENU_DRIVE_C", drive_.path().string()}, {"COMSPEC", "/bin/true"}};
  }

private:
  testing::TempDirectory drive_;
};

// svmenu in an 80 x 25 pseudo-terminal.
std::unique_ptr<PtySession> startMenu(PtyOptions options = {}) {
  return PtySession::start({SVMENU_BINARY}, std::move(options));
}
PtyOptions withEnvironment(testing::EnvChanges environment) {
  PtyOptions options;
  options.environment = std::move(environment);
  return options;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(PosixTerminal, ANormalEndRestoresTheModeAndLeavesTheScreen) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  EXPECT_TRUE(eventually([&] { return rawNow(*run); })) << modeNow(*run);
  EXPECT_FALSE(run->cursorVisible());

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_TRUE(restored(*run)) << modeNow(*run) << " / " << describeMode(run->modeBefore());
  EXPECT_TRUE(run->cursorVisible());
  // Colours reset for what follows, bracketed paste off again, no alternate screen.
  const std::string output = run->output();
  EXPECT_NE(output.rfind("\x1b[0m"), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[?2004l"), output.rfind("\x1b[?2004h"));
  EXPECT_EQ(output.find("\x1b[?1049"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?47"), std::string::npos);
}

struct Ending {
  int signal;
  int status;
};

class PosixTerminalSignal : public ::testing::TestWithParam<Ending> {};

TEST_P(PosixTerminalSignal, RestoresTheModeAndEndsWith128PlusTheSignal) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(eventually([&] { return rawNow(*run); }));
  run->signal(GetParam().signal);
  EXPECT_EQ(run->waitForExit(), GetParam().status);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  EXPECT_TRUE(run->cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Endings, PosixTerminalSignal,
                         ::testing::Values(Ending{SIGTERM, 143}, Ending{SIGHUP, 129}, Ending{SIGINT, 130},
                                           Ending{SIGQUIT, 131}),
                         [](const auto& info) { return std::to_string(info.param.signal); });

class PosixTerminalFault : public ::testing::TestWithParam<int> {};

TEST_P(PosixTerminalFault, RestoresTheModeBeforeDying) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(eventually([&] { return rawNow(*run); }));
  run->signal(GetParam());
  const auto status = run->waitForExit();
  ASSERT_TRUE(status.has_value()) << run->screenText();
  // Dead of the signal, or ended by a sanitizer's report of it: never success.
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  EXPECT_TRUE(run->cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Faults, PosixTerminalFault, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(PosixTerminal, AFatalErrorReportRestoresTheModeAndEndsWithStatus1) {
  // A drive C without the tool's directory: choice 1 fails with its report.
  const testing::TempDirectory drive;
  auto run = startMenu(withEnvironment({{"SVMENU_DRIVE_C", drive.path().string()}}));
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  run->send("1");
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& terminal) {
    for (int row = 1; row <= terminal.rows(); ++row)
      if (terminal.rowText(row).find("Hit any key") != std::string::npos) return true;
    return false;
  })) << run->screenText();
  // Keys typed during the report's pause are discarded: type until it ends.
  for (int i = 0; i < 100 && run->running(); ++i) {
    run->send("x");
    eventually([&] { return !run->running(); }, 200ms);
  }
  EXPECT_EQ(run->waitForExit(), 1);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
}

struct Redirected {
  const char* name;
  const char* input;
  std::size_t bells;
};

class PosixTerminalRedirected : public ::testing::TestWithParam<Redirected> {};

TEST_P(PosixTerminalRedirected, EndsWithStatus0AndLeavesTheTerminalAlone) {
  const JobDrive drive;
  PtyOptions options = withEnvironment(drive.environment());
  options.input = GetParam().input;
  auto run = startMenu(options);
  EXPECT_EQ(run->waitForExit(), 0) << run->screenText();
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  // Each byte is a key: "1" runs a job (two bells when it returns), "5" ends.
  const std::string output = run->output();
  EXPECT_EQ(count(output, "\a"), GetParam().bells);
  // No question is asked of a terminal whose answer could not be read.
  EXPECT_EQ(output.find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?2004h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PosixTerminalRedirected,
                         ::testing::Values(Redirected{"empty", "", 0}, Redirected{"no_choice", "xyz", 0},
                                           Redirected{"one_then_five", "15", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// "15" before the program is even ready: the "1" is kept and runs its job;
// the "5" was typed ahead of the job, which left it unread, and is thrown
// away when the job has ended. The menu waits for a "5" typed after that.
TEST(PosixTerminal, KeysTypedAheadAreKeptAndWhatAJobLeftIsThrownAway) {
  const JobDrive drive;
  auto run = startMenu(withEnvironment(drive.environment()));
  run->send("15");
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& terminal) { return terminal.bells() >= 2; }))
      << run->screenText();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(run->running());
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0) << run->screenText();
  EXPECT_EQ(count(run->output(), "\a"), 2u);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
}

// The whole output of a run that types `keys` at the prompt, then "5".
std::string outputWith(std::string_view keys) {
  auto run = startMenu();
  EXPECT_TRUE(run->waitForText(22, prompt));
  EXPECT_TRUE(eventually([&] { return rawNow(*run); }));
  run->send(keys);
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  return run->output();
}

TEST(PosixTerminal, ARejectedKeySendsNothing) {
  // The keys are taken in order, so if a rejected key had sent anything it
  // would stand between the first frame and the end.
  const std::string plain = outputWith("");
  EXPECT_EQ(outputWith("x"), plain);
  EXPECT_EQ(outputWith("x\r0 9"), plain);
  EXPECT_EQ(outputWith("\x1b[15~"), plain);   // F5
  EXPECT_EQ(outputWith("\x1b" "1"), plain);   // Alt+1
  EXPECT_EQ(outputWith("\x1b[1;5A\x1bOP"), plain);
  EXPECT_EQ(outputWith("\x1b[200~12345\x1b[201~"), plain);  // a paste
}

TEST(PosixTerminal, SuspendRestoresTheModeAndResumeRepaints) {
  // In a process group of its own, as a shell runs a job: there the stop
  // takes effect.
  PtyOptions options;
  options.controllingTerminal = false;
  auto run = startMenu(options);
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(eventually([&] { return rawNow(*run); }));
  run->signal(SIGTSTP);
  ASSERT_TRUE(run->waitUntilStopped());
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  // The last bytes before the stop may still be on their way.
  EXPECT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& terminal) { return terminal.cursorVisible(); }));
  EXPECT_GT(run->output().rfind("\x1b[?2004l"), run->output().rfind("\x1b[?2004h"));

  const testing::OutputMark stopped = run->mark();
  run->signal(SIGCONT);
  ASSERT_TRUE(eventually([&] { return rawNow(*run); })) << modeNow(*run);
  // Everything is drawn again, from a cleared terminal.
  ASSERT_TRUE(eventually([&] {
    const std::string since = run->outputSince(stopped);
    const auto cleared = since.find("\x1b[2J");
    return cleared != std::string::npos && since.find(prompt, cleared) != std::string::npos;
  })) << run->screenText();
  EXPECT_FALSE(run->cursorVisible());
  EXPECT_NE(run->outputSince(stopped).find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(run->rowText(22).find(prompt), std::string::npos);

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
}

TEST(PosixTerminal, ASmallTerminalShowsANoticeUntilItIsLargeEnough) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  run->resize(20, 60);
  ASSERT_TRUE(run->waitForText(1, "Please enlarge")) << run->screenText();
  EXPECT_EQ(run->rowText(1).substr(0, 14), "Please enlarge");

  const testing::OutputMark small = run->mark();
  run->resize(30, 100);
  ASSERT_TRUE(eventually([&] { return run->outputSince(small).find(prompt) != std::string::npos; }));
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  // Beside the picture the terminal keeps its own colours.
  EXPECT_EQ(run->cell(22, 90).background, -1);
  EXPECT_EQ(run->cell(28, 10).background, -1);

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
}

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
