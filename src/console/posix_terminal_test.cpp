// The real terminal, seen from outside: svmenu runs in a pseudo-terminal as
// it would in a terminal window, and the tests look at the terminal's mode,
// the bytes it was sent and the exit status.
#include "console/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/key_decoder.h"
#include "support/emulated_terminal.h"

extern char** environ;

namespace svmenu {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: a loaded CI machine with sanitizers is slow.
constexpr auto patience = 30s;
constexpr std::string_view prompt = " Please choose only from 1 to 5 ";

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe(const termios& t) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag %#x oflag %#x cflag %#x lflag %#x", t.c_iflag, t.c_oflag, t.c_cflag,
                t.c_lflag);
  return text;
}

bool isRaw(const termios& t) {
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0;
}

// True when the real key decoder is built in (the stand-in takes every byte
// as a key of its own, Esc included).
bool realDecoder() {
  KeyDecoder probe;
  return probe.push(0x1b).kind == DecoderStep::Kind::incomplete;
}

struct Exit {
  bool signalled = false;
  int code = -1;  // the exit status, or the signal
};

struct Options {
  std::optional<std::string> pipedInput;  // standard input from a pipe holding this
  std::vector<std::string> environment;   // NAME=value, added
};

// svmenu on the slave side of a pseudo-terminal, 80 x 25, in a process group
// of its own. The master side is read all the time (the program never blocks
// on a full terminal) and fed into an emulator, which also answers the
// program's questions (the cursor position) the way a terminal does.
class SvmenuInPty {
public:
  explicit SvmenuInPty(const Options& options = {}) {
    winsize size{};
    size.ws_row = screenRows;
    size.ws_col = screenColumns;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave_, &before_);

    int input[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipedInput) {
      if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
      posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, slave_, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, slave_, 1);
    posix_spawn_file_actions_adddup2(&actions, slave_, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> environment = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text(*entry);
      const auto name = text.substr(0, text.find('=') + 1);
      const bool replaced = std::any_of(environment.begin(), environment.end(),
                                        [&](const std::string& mine) { return mine.starts_with(name); });
      if (!replaced && !name.starts_with("LANG") && !name.starts_with("LC_")) environment.emplace_back(text);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(SVMENU_BINARY), nullptr};

    const int failed = posix_spawn(&pid_, SVMENU_BINARY, &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) throw std::runtime_error("posix_spawn");
    if (options.pipedInput) {
      ::close(input[0]);
      const ssize_t written = ::write(input[1], options.pipedInput->data(), options.pipedInput->size());
      (void)written;
      ::close(input[1]);
    }
  }

  ~SvmenuInPty() {
    if (!exit_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  SvmenuInPty(const SvmenuInPty&) = delete;
  SvmenuInPty& operator=(const SvmenuInPty&) = delete;

  termios mode() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }
  const termios& modeBefore() const { return before_; }
  const std::string& output() const { return output_; }
  const testing::EmulatedTerminal& screen() const { return screen_; }
  pid_t pid() const { return pid_; }

  void type(std::string_view keys) {
    const ssize_t written = ::write(master_, keys.data(), keys.size());
    (void)written;
  }
  void signal(int number) { ::kill(pid_, number); }
  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
    screen_.resize(rows, columns);
    // The program has no controlling terminal here, so the kernel sends it
    // no SIGWINCH; a window system would.
    signal(SIGWINCH);
  }

  bool waitFor(const std::function<bool()>& done, Clock::duration timeout = patience) {
    const auto end = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() >= end) return false;
      pump(20ms);
    }
    return true;
  }
  bool waitForText(std::string_view text) {
    return waitFor([&] { return output_.find(text) != std::string::npos; });
  }
  bool waitForPrompt() { return waitForText(prompt); }

  // The program's end; nullopt when it has not ended within the patience.
  std::optional<Exit> waitForExit() {
    const auto end = Clock::now() + patience;
    while (!exit_ && Clock::now() < end) {
      pump(20ms);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_ = WIFSIGNALED(status) ? Exit{true, WTERMSIG(status)} : Exit{false, WEXITSTATUS(status)};
      }
    }
    pump(50ms);  // the last bytes
    return exit_;
  }

  // The program's end if it has come, without waiting.
  std::optional<Exit> pollExit() {
    pump(0ms);
    int status = 0;
    if (!exit_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
      exit_ = WIFSIGNALED(status) ? Exit{true, WTERMSIG(status)} : Exit{false, WEXITSTATUS(status)};
    return exit_;
  }

  bool waitForStop() {
    const auto end = Clock::now() + patience;
    while (Clock::now() < end) {
      pump(20ms);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
    }
    return false;
  }

private:
  void pump(Clock::duration wait) {
    pollfd fd{master_, POLLIN, 0};
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
    while (::poll(&fd, 1, ms) > 0 && (fd.revents & POLLIN)) {
      char bytes[4096];
      const ssize_t got = ::read(master_, bytes, sizeof bytes);
      if (got <= 0) return;
      output_.append(bytes, static_cast<std::size_t>(got));
      screen_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
      const std::string replies = screen_.takeReplies();
      if (!replies.empty()) type(replies);
      fd.revents = 0;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::optional<Exit> exit_;
  std::string output_;
  testing::EmulatedTerminal screen_;
};

// A drive C with the tool's directory, and /bin/true as the command
// interpreter: every job runs, and does nothing.
class JobDrive {
public:
  JobDrive() : path_(std::filesystem::temp_directory_path() / ("svmenu-drive-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_ / "SAVANTOR");
  }
  ~JobDrive() { std::filesystem::remove_all(path_); }
  std::vector<std::string> environment() const { return {"SVMENU_DRIVE_C=" + path_.string(), "COMSPEC=/bin/true"}; }

private:
  std::filesystem::path path_;
};

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(PosixTerminal, ANormalEndRestoresTheModeAndLeavesTheScreen) {
  SvmenuInPty run;
  ASSERT_TRUE(run.waitForPrompt()) << run.output();
  EXPECT_TRUE(run.waitFor([&] { return isRaw(run.mode()); })) << describe(run.mode());
  EXPECT_FALSE(run.screen().cursorVisible());
  EXPECT_NE(run.screen().rowText(22).find(prompt), std::string::npos) << run.screen().rowText(22);

  run.type("5");
  const auto exit = run.waitForExit();
  ASSERT_TRUE(exit) << run.output();
  EXPECT_FALSE(exit->signalled);
  EXPECT_EQ(exit->code, 0);
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore())) << describe(run.mode()) << " / " << describe(run.modeBefore());
  EXPECT_TRUE(run.screen().cursorVisible());
  // Colours reset for what follows, bracketed paste off again, no alternate screen.
  EXPECT_NE(run.output().rfind("\x1b[0m"), std::string::npos);
  EXPECT_GT(run.output().rfind("\x1b[?2004l"), run.output().rfind("\x1b[?2004h"));
  EXPECT_EQ(run.output().find("\x1b[?1049"), std::string::npos);
  EXPECT_EQ(run.output().find("\x1b[?47"), std::string::npos);
}

struct Ending {
  int signal;
  int status;
};

class PosixTerminalSignal : public ::testing::TestWithParam<Ending> {};

TEST_P(PosixTerminalSignal, RestoresTheModeAndEndsWith128PlusTheSignal) {
  SvmenuInPty run;
  ASSERT_TRUE(run.waitForPrompt()) << run.output();
  ASSERT_TRUE(run.waitFor([&] { return isRaw(run.mode()); }));
  run.signal(GetParam().signal);
  const auto exit = run.waitForExit();
  ASSERT_TRUE(exit) << run.output();
  EXPECT_FALSE(exit->signalled);
  EXPECT_EQ(exit->code, GetParam().status);
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore())) << describe(run.mode());
  EXPECT_TRUE(run.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Endings, PosixTerminalSignal,
                         ::testing::Values(Ending{SIGTERM, 143}, Ending{SIGHUP, 129}, Ending{SIGINT, 130},
                                           Ending{SIGQUIT, 131}),
                         [](const auto& info) { return std::to_string(info.param.signal); });

class PosixTerminalFault : public ::testing::TestWithParam<int> {};

TEST_P(PosixTerminalFault, RestoresTheModeBeforeDying) {
  SvmenuInPty run;
  ASSERT_TRUE(run.waitForPrompt()) << run.output();
  ASSERT_TRUE(run.waitFor([&] { return isRaw(run.mode()); }));
  run.signal(GetParam());
  const auto exit = run.waitForExit();
  ASSERT_TRUE(exit) << run.output();
  // Dead of the signal, or ended by a sanitizer's report of it: never success.
  EXPECT_TRUE(exit->signalled || exit->code != 0);
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore())) << describe(run.mode());
  EXPECT_TRUE(run.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Faults, PosixTerminalFault, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(PosixTerminal, AFatalErrorReportRestoresTheModeAndEndsWithStatus1) {
  // A drive C without the tool's directory: choice 1 fails with its report.
  const auto drive = std::filesystem::temp_directory_path() / ("svmenu-empty-drive-" + std::to_string(::getpid()));
  std::filesystem::create_directories(drive);
  SvmenuInPty run({std::nullopt, {"SVMENU_DRIVE_C=" + drive.string()}});
  ASSERT_TRUE(run.waitForPrompt()) << run.output();
  run.type("1");
  ASSERT_TRUE(run.waitFor([&] {
    return run.output().find("Hit any key") != std::string::npos || count(run.output(), "\a") >= 2;
  }));
  if (run.output().find("Hit any key") == std::string::npos) {
    std::filesystem::remove_all(drive);
    GTEST_SKIP() << "the job launch is not built in yet";
  }
  // Keys typed during the report's pause are discarded: type until it ends.
  std::optional<Exit> exit;
  for (int i = 0; i < 100 && !exit; ++i) {
    run.type("x");
    run.waitFor([&] { return run.pollExit().has_value(); }, 200ms);
    exit = run.pollExit();
  }
  std::filesystem::remove_all(drive);
  ASSERT_TRUE(exit) << run.output();
  EXPECT_EQ(exit->code, 1);
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore())) << describe(run.mode());
}

struct Redirected {
  const char* name;
  const char* input;
  std::size_t bells;
};

class PosixTerminalRedirected : public ::testing::TestWithParam<Redirected> {};

TEST_P(PosixTerminalRedirected, EndsWithStatus0AndLeavesTheTerminalAlone) {
  const JobDrive drive;
  SvmenuInPty run({std::string(GetParam().input), drive.environment()});
  const auto exit = run.waitForExit();
  ASSERT_TRUE(exit) << run.output();
  EXPECT_FALSE(exit->signalled);
  EXPECT_EQ(exit->code, 0);
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore())) << describe(run.mode());
  // Each byte is a key: "1" runs a job (two bells when it returns), "5" ends.
  EXPECT_EQ(count(run.output(), "\a"), GetParam().bells);
  // No question is asked of a terminal whose answer could not be read.
  EXPECT_EQ(run.output().find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(run.output().find("\x1b[?2004h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PosixTerminalRedirected,
                         ::testing::Values(Redirected{"empty", "", 0}, Redirected{"no_choice", "xyz", 0},
                                           Redirected{"one_then_five", "15", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PosixTerminal, KeysTypedAheadAreKeptAndTakenOnePerPass) {
  const JobDrive drive;
  SvmenuInPty run({std::nullopt, drive.environment()});
  run.type("15");  // before the program is even ready
  const auto exit = run.waitForExit();
  ASSERT_TRUE(exit) << run.output();
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(count(run.output(), "\a"), 2u);
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore())) << describe(run.mode());
}

// The whole output of a run that types `keys` at the prompt, then "5".
std::string outputWith(std::string_view keys) {
  SvmenuInPty run;
  EXPECT_TRUE(run.waitForPrompt());
  EXPECT_TRUE(run.waitFor([&] { return isRaw(run.mode()); }));
  run.type(keys);
  run.type("5");
  EXPECT_TRUE(run.waitForExit());
  return run.output();
}

TEST(PosixTerminal, ARejectedKeySendsNothing) {
  // The keys are taken in order, so if a rejected key had sent anything it
  // would stand between the first frame and the end.
  const std::string plain = outputWith("");
  EXPECT_EQ(outputWith("x"), plain);
  EXPECT_EQ(outputWith("x\r0 9"), plain);
  if (!realDecoder()) GTEST_SKIP() << "the key decoder is a stand-in";
  EXPECT_EQ(outputWith("\x1b[15~"), plain);   // F5
  EXPECT_EQ(outputWith("\x1b" "1"), plain);   // Alt+1
  EXPECT_EQ(outputWith("\x1b[1;5A\x1bOP"), plain);
  EXPECT_EQ(outputWith("\x1b[200~12345\x1b[201~"), plain);  // a paste
}

TEST(PosixTerminal, SuspendRestoresTheModeAndResumeRepaints) {
  SvmenuInPty run;
  ASSERT_TRUE(run.waitForPrompt()) << run.output();
  ASSERT_TRUE(run.waitFor([&] { return isRaw(run.mode()); }));
  run.signal(SIGTSTP);
  ASSERT_TRUE(run.waitForStop());
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore())) << describe(run.mode());
  EXPECT_TRUE(run.screen().cursorVisible());

  // Something else uses the terminal while the menu is stopped.
  const std::size_t before = run.output().size();
  run.signal(SIGCONT);
  ASSERT_TRUE(run.waitFor([&] { return isRaw(run.mode()); })) << describe(run.mode());
  ASSERT_TRUE(run.waitFor([&] { return run.output().find(prompt, before) != std::string::npos; }));
  EXPECT_FALSE(run.screen().cursorVisible());
  EXPECT_NE(run.screen().rowText(22).find(prompt), std::string::npos);

  run.type("5");
  const auto exit = run.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_TRUE(sameMode(run.mode(), run.modeBefore()));
}

TEST(PosixTerminal, ASmallTerminalShowsANoticeUntilItIsLargeEnough) {
  SvmenuInPty run;
  ASSERT_TRUE(run.waitForPrompt()) << run.output();
  run.resize(20, 60);
  ASSERT_TRUE(run.waitForText("Please enlarge")) << run.output();
  EXPECT_EQ(run.screen().rowText(1).substr(0, 14), "Please enlarge");

  const std::size_t before = run.output().size();
  run.resize(30, 100);
  ASSERT_TRUE(run.waitFor([&] { return run.output().find(prompt, before) != std::string::npos; }));
  EXPECT_NE(run.screen().rowText(22).find(prompt), std::string::npos) << run.screen().rowText(22);
  // Beside the picture the terminal keeps its own colours.
  EXPECT_EQ(run.screen().cell(22, 90).background, -1);
  EXPECT_EQ(run.screen().cell(28, 10).background, -1);

  run.type("5");
  ASSERT_TRUE(run.waitForExit());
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

TEST_F(LentTerminal, TakeBackReadsTheCursorReportAndKeepsKeysTypedMeanwhile) {
  if (!realDecoder()) GTEST_SKIP() << "the key decoder is a stand-in";
  // Results are checked once standard output is the test's own again.
  std::optional<Position> report;
  std::vector<std::string> keys;
  bool cookedForChild = false;
  bool rawAfter = false;
  std::string handOverBytes;
  {
    PosixTerminal terminal;
    Screen screen;
    screen.setColors(14, 1);
    screen.write("hello");
    terminal.handOver(screen);
    cookedForChild = !isRaw([&] { termios t{}; ::tcgetattr(slave_, &t); return t; }());
    handOverBytes = sent();
    // The child typed ahead and left the cursor at row 7, column 12.
    type("ab\x1b[7;12R");
    report = terminal.takeBack();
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

TEST_F(LentTerminal, TakeBackWithoutAnAnswerGivesUpAndKeepsTheKeys) {
  std::optional<Position> report{Position{1, 1}};
  std::string key;
  {
    PosixTerminal terminal;
    Screen screen;
    terminal.handOver(screen);
    type("3");
    report = terminal.takeBack();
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
    PosixTerminal terminal;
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
    PosixTerminal terminal;
    Screen screen;
    terminal.handOver(screen);
    // Keys the child left, then half a sequence: takeBack queues the keys
    // and gives up on the report with the sequence still open.
    typed = typeAndWait("ab\x1b[1");
    terminal.takeBack();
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
    PosixTerminal terminal;
    Screen screen;
    terminal.handOver(screen);
    typed = typeAndWait("a\x1b[");
    terminal.takeBack();  // no report comes: the sequence is still open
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
