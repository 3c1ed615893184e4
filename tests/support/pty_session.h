#pragma once
// Runs a program in a pseudo-terminal the way a user's terminal would, and
// shows what it drew through a real terminal emulator (EmulatedTerminal).
//
// The child gets the pty's slave as its standard input, output and error and
// as its controlling terminal (it leads a new session), TERM=xterm-256color
// and a UTF-8 locale unless the caller says otherwise. A reader thread pumps
// everything the child writes into the emulator, keeps the raw bytes with the
// time of each read, and writes the emulator's answers (cursor-position
// reports and the like) back, as a terminal does. The same thread reaps the
// child, so its exit status and resource usage are at hand once it ends.
//
// Every wait has a generous timeout and reports whether its condition came
// true. The times kept are those of the output (each read, each bell), for
// the few behaviours that are about time, such as the spacing of the bells.
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "support/emulated_terminal.h"

namespace svmenu::testing {

// Environment changes on top of this process's environment: a value sets the
// entry, std::nullopt removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct PtyOptions {
  // Applied after the defaults TERM=xterm-256color, LANG=C.UTF-8 and
  // LC_ALL=C.UTF-8 (LINES and COLUMNS are removed: the size is the pty's).
  EnvChanges environment;
  int rows = screenRows;
  int columns = screenColumns;
  std::string workingDirectory;  // empty: this process's
  std::optional<termios> mode;   // the slave's mode at the start; default: the pty driver's
  bool answerQueries = true;     // write the emulator's replies back to the program
  // Bytes past this many are still shown and counted (marks and chunks go on)
  // but no longer kept, for programs that never stop sending.
  std::size_t outputLimit = static_cast<std::size_t>(-1);
  // Standard input from a pipe holding these bytes and then its end, instead
  // of the terminal (standard output and error stay the terminal).
  std::optional<std::string> input;
  // With `input`: its bytes are written again and again, by a process of
  // their own, for as long as the program reads them; the end never comes.
  bool inputRepeats = false;
  // False: the program does not lead a session of its own but runs in a
  // process group of its own in this process's session, without a
  // controlling terminal, the way a shell's job is placed. The kernel then
  // lets SIGTSTP stop it (it drops the stop in a session of its own, an
  // orphaned process group), and resize() sends the SIGWINCH itself.
  bool controllingTerminal = true;
  // The file to run, when argv[0] is not it (a login's "-svmenu", say).
  std::string program;
  // Run as this user and group (no supplementary groups); this process must
  // be root for it.
  std::optional<std::pair<uid_t, gid_t>> runAs;
};

// A point in the output, to look at what came after it.
struct OutputMark {
  std::size_t bytes = 0;
  std::size_t chunks = 0;
};

// One read() from the pty's master: its place in the output and when it came.
struct OutputChunk {
  std::size_t offset = 0;
  std::size_t size = 0;
  std::chrono::steady_clock::time_point at;
};

class PtySession {
public:
  using Clock = std::chrono::steady_clock;
  using Condition = std::function<bool(const EmulatedTerminal&)>;
  static constexpr std::chrono::milliseconds defaultTimeout{10'000};

  // Starts argv[0] (a path, or a name looked up in PATH). Throws
  // std::runtime_error when the pty cannot be made or the program not started.
  explicit PtySession(std::vector<std::string> argv, PtyOptions options = {});
  static std::unique_ptr<PtySession> start(std::vector<std::string> argv, EnvChanges environment = {},
                                           int rows = screenRows, int columns = screenColumns,
                                           std::string workingDirectory = {});
  static std::unique_ptr<PtySession> start(std::vector<std::string> argv, PtyOptions options);
  // Kills the child's process group if it still runs, and reaps it.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point startedAt() const { return startedAt_; }

  // --- the keyboard ---
  // Bytes as the terminal sends them for keys ("5", "\x1b[15~"); those the
  // program has not taken within the timeout are dropped.
  void send(std::string_view bytes, std::chrono::milliseconds timeout = defaultTimeout);

  // --- the screen ---
  // Waits until the condition holds on the emulator. False on timeout, or
  // when the output has ended (every holder of the terminal closed it) and
  // the condition still does not hold.
  bool waitUntil(const Condition& condition, std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until `row` (from 1) shows `text` somewhere (UTF-8).
  bool waitForText(int row, std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until no byte has come for `quiet` (counted from the start when
  // nothing came yet).
  bool waitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout = defaultTimeout);
  // A look at the emulator with the reader held off.
  void inspect(const std::function<void(const EmulatedTerminal&)>& look) const;
  std::string rowText(int row) const;
  TerminalCell cell(int row, int column) const;
  Position cursor() const;
  bool cursorVisible() const;
  int bells() const;
  // When each bell came (EmulatedTerminal::bellTimes): as the reader took
  // the bytes that held it from the terminal.
  std::vector<Clock::time_point> bellTimes() const;
  // Every row, numbered, for failure messages.
  std::string screenText() const;
  // See differences() in emulated_terminal.h.
  std::string differences(const Screen& model, int rows = screenRows) const;

  // --- the raw output ---
  OutputMark mark() const;
  // The bytes received (those kept, see PtyOptions::outputLimit).
  std::string output() const;
  std::string outputSince(OutputMark mark) const;
  // How many bytes were received, kept or not.
  std::size_t outputSize() const;
  std::vector<OutputChunk> chunksSince(OutputMark mark) const;

  // --- the process ---
  // The exit status: the code, or 128 + the signal that ended it; nullopt on
  // timeout. Returns once the child is reaped and the output has ended (or,
  // when a descendant still holds the terminal, shortly after).
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
  std::optional<int> exitStatus() const;
  bool running() const;
  // The child's resource usage (ru_utime, ...) once it is reaped. Its
  // ru_maxrss also counts this process's memory, copied at the fork before
  // the exec: a program's own peak is VmHWM in /proc/<pid>/status.
  std::optional<rusage> usage() const;
  std::optional<Clock::time_point> exitedAt() const;
  // To the child alone; to its process group (as the terminal's own keys do).
  // Nothing once it has been reaped.
  void signal(int number);
  void signalGroup(int number);
  // Waits until the child is stopped by job control (SIGTSTP, SIGSTOP).
  bool waitUntilStopped(std::chrono::milliseconds timeout = defaultTimeout);
  // Gives the terminal a new size; the kernel sends SIGWINCH to the
  // terminal's foreground process group (or, without a controlling terminal,
  // the harness to the child). The emulator takes the size first.
  void resize(int rows, int columns);

  // --- the terminal's mode ---
  // The slave's mode just before the child started.
  const termios& modeBefore() const { return modeBefore_; }
  // The slave's mode now (read through the master, so also after the exit).
  std::optional<termios> mode() const;

  struct Shared;  // what the reader thread and the caller share

private:
  void startChild(const std::vector<std::string>& argv, const PtyOptions& options);

  std::unique_ptr<Shared> shared_;
  pid_t pid_ = -1;
  pid_t feeder_ = -1;  // writes the repeating input
  bool controllingTerminal_ = true;
  Clock::time_point startedAt_;
  termios modeBefore_{};
};

// A condition for waitUntil: `row` shows `text` somewhere.
PtySession::Condition rowShows(int row, std::string_view text);
// A condition for waitUntil: some row shows `text`.
PtySession::Condition anyRowShows(std::string_view text);

// The fields a program may change and must restore, compared.
bool sameMode(const termios& a, const termios& b);
// The mode's flags and control characters, for failure messages.
std::string describeMode(const termios& mode);

}  // namespace svmenu::testing
