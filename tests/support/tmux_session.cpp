/*
 * Runs a program in a pane of an inner tmux server, while a pane of an outer server shows a client
 * attached to it. Keys and cursor queries go to the inner server, captures and resizes to the
 * outer one, so captures show what tmux draws on a terminal. Each request is a short-lived tmux
 * process, and the waiting methods poll. The program's exit status comes back through a file in
 * the session's directory.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace svmenu::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The single-quoted form of a word for sh.
std::string shellWord(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    // Nothing can be escaped inside single quotes, so the word is closed, a quote added and the
    // word reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// This process's environment for tmux: a UTF-8 locale, and no TMUX (which
// would make a client refuse to attach "nested").
std::vector<std::string> toolEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view e(*entry);
    // The old locale entries go too, so that the ones appended below are the only ones of their
    // name.
    if (e.starts_with("TMUX=") || e.starts_with("LANG=") || e.starts_with("LC_ALL=")) continue;
    entries.emplace_back(e);
  }
  entries.emplace_back("LANG=C.UTF-8");
  entries.emplace_back("LC_ALL=C.UTF-8");
  return entries;
}

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error
};

// Runs the program to its end; standard input is /dev/null.
ToolRun runTool(const std::vector<std::string>& argv) {
  int pipeEnds[2];
  // Close-on-exec leaves the child only its copies at 1 and 2.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // envp points into these strings, so they must stay unchanged until the spawn.
  std::vector<std::string> environment = toolEnvironment();
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  ToolRun run;
  // posix_spawn returns the error number itself. The status stays -1, which tmux() turns into an
  // exception.
  if (error != 0) {
    ::close(pipeEnds[0]);
    run.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(error);
    return run;
  }
  char buffer[4096];
  // End of file comes only when no write end is open, which is why this process closed its own
  // before reading.
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      run.output.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal is told as shells do: signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

std::string TmuxSession::tmuxProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    // An empty PATH entry means the current directory.
    const std::filesystem::path candidate = std::filesystem::path(directory.empty() ? "." : directory) / "tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

std::string TmuxSession::tmux(const std::string& socket, std::vector<std::string> arguments) const {
  // The private socket and the empty configuration keep the user's own tmux server and settings
  // out of the test.
  arguments.insert(arguments.begin(), {tmux_, "-u", "-f", "/dev/null", "-S", socket});
  const ToolRun run = runTool(arguments);
  if (run.status != 0) {
    std::string line;
    for (const std::string& a : arguments) line += " " + a;
    throw std::runtime_error("tmux failed (status " + std::to_string(run.status) + "):" + line + "\n" + run.output);
  }
  return run.output;
}

// The socket paths are built from directory_, so it must be declared before inner_ and outer_.
TmuxSession::TmuxSession(std::string program, std::string term,
                         std::vector<std::pair<std::string, std::string>> environment, int rows, int columns)
    : tmux_(tmuxProgram()), inner_((directory_ / "inner").string()), outer_((directory_ / "outer").string()) {
  if (tmux_.empty()) throw std::runtime_error("tmux is not installed");
  std::string command = "env TERM=" + shellWord(term);
  // Only the value is quoted; the name must be a plain variable name.
  for (const auto& [name, value] : environment) command += " " + name + "=" + shellWord(value);
  // The exit status is kept in a file; the pane stays, showing what the
  // program left, until the server is killed (or, if the test itself dies,
  // for ten minutes).
  command += " " + shellWord(program) + "; echo $? > " + shellWord((directory_ / "status").string()) + "; exec sleep 600";

  try {
    // Each server is set up before its pane starts, so the program's first
    // frame is drawn at 80 x 25 with no status line; once the session is
    // there, the server may end with it again.
    const std::vector<std::string> setUp = {"start-server", ";", "set", "-g", "exit-empty", "off", ";",
                                            "set", "-g", "status", "off", ";", "set", "-g", "default-terminal",
                                            "tmux-256color"};
    // The lone ";" arguments separate tmux commands within one call, so exit-empty is off before
    // the server, still without a session, could end.
    tmux(inner_, setUp);
    const std::string width = std::to_string(columns);
    const std::string height = std::to_string(rows);
    tmux(inner_, {"new-session", "-d", "-s", "menu", "-x", width, "-y", height, command});
    tmux(inner_, {"set", "-g", "exit-empty", "on"});
    tmux(outer_, setUp);
    // tmux sets TMUX in its panes, so it is removed here or the attach would be refused as nested.
    tmux(outer_, {"new-session", "-d", "-s", "view", "-x", width, "-y", height,
                  "exec env -u TMUX " + shellWord(tmux_) + " -u -S " + shellWord(inner_) + " attach -t menu"});
    tmux(outer_, {"set", "-g", "exit-empty", "on"});
  } catch (...) {
    // The destructor does not run when the constructor throws. runTool ignores a server that never
    // started, where tmux() would throw over the first error.
    runTool({tmux_, "-S", inner_, "kill-server"});
    runTool({tmux_, "-S", outer_, "kill-server"});
    throw;
  }
}

TmuxSession::~TmuxSession() {
  runTool({tmux_, "-S", outer_, "kill-server"});
  runTool({tmux_, "-S", inner_, "kill-server"});
}

// With -l the text is sent literally: "Enter" types five letters instead of pressing the key.
void TmuxSession::type(std::string_view keys) { tmux(inner_, {"send-keys", "-t", "menu", "-l", std::string(keys)}); }

void TmuxSession::resize(int rows, int columns) {
  // The outer pane is the inner client's terminal, so the change reaches the program through that
  // client, like a resized terminal window.
  tmux(outer_, {"resize-window", "-t", "view", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::screenText() const {
  // -N keeps trailing blanks, so rows are not cut short.
  return tmux(outer_, {"capture-pane", "-p", "-N", "-t", "view"});
}

CapturedCells TmuxSession::capture() const {
  // -e adds the colour sequences. The cells are decoded at the fixed screen size, whatever size
  // resize() set.
  return cellsFromCapture(tmux(outer_, {"capture-pane", "-e", "-p", "-N", "-t", "view"}), screenRows, screenColumns);
}

bool TmuxSession::waitUntil(const Condition& condition, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // The condition is tried before the clock, so even a zero timeout gets one look.
    if (condition(capture())) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

Position TmuxSession::cursor() const {
  std::istringstream place(tmux(inner_, {"display-message", "-p", "-t", "menu", "#{cursor_y} #{cursor_x}"}));
  int row = -1;
  int column = -1;
  place >> row >> column;
  // tmux counts from 0, Position from 1: "4 9" becomes row 5, column 10. Empty output gives 0, 0,
  // which is off the screen.
  return {row + 1, column + 1};
}

bool TmuxSession::cursorVisible() const {
  return tmux(inner_, {"display-message", "-p", "-t", "menu", "#{cursor_flag}"}).starts_with("1");
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  // The file appears once the program has ended, while the pane sleeps on and its last screen can
  // still be captured. Requiring the line end keeps a file just created but still empty from being
  // parsed.
  const auto end = Clock::now() + timeout;
  for (;;) {
    // The file is written whole by one echo; a number and a line end.
    if (const auto status = readFile(directory_ / "status"); status && status->ends_with("\n"))
      return std::stoi(*status);
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace svmenu::testing
