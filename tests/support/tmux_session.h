#pragma once
// A program run in tmux, seen cell by cell: a second terminal emulator beside
// libvterm, and the one many users reach a server through.
//
// The program runs in an 80 x 25 pane of a private tmux server (its own
// socket in a temporary directory, no configuration file, no status line)
// with the TERM the test names. tmux 3.3's capture-pane leaves out the colour
// of cells that were only erased, so the pane is looked at through a second
// private server: its own 80 x 25 pane runs a tmux client attached to the
// first, on tmux-256color, a type without bce, where the client writes every
// blank it shows. Capturing that outer pane gives every cell with its colours.
// Both servers are killed when the session ends, whatever the test did.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "support/host_fixture.h"
#include "support/pane_capture.h"

namespace svmenu::testing {

class TmuxSession {
public:
  static constexpr std::chrono::milliseconds defaultTimeout{10'000};
  using Condition = std::function<bool(const CapturedCells&)>;

  // The tmux program found in PATH; empty when there is none.
  static std::string tmuxProgram();

  // Starts `program` with TERM=term and these environment entries (and a
  // UTF-8 locale), in a pane of `rows` x `columns`. Throws
  // std::runtime_error when a server cannot be started.
  TmuxSession(std::string program, std::string term, std::vector<std::pair<std::string, std::string>> environment,
              int rows = screenRows, int columns = screenColumns);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys typed into the program's pane, as text.
  void type(std::string_view keys);
  // Gives both panes a new size, as a user's window would: the outer pane's
  // client follows it and the program's pane follows the client, and tmux
  // sends the program SIGWINCH.
  void resize(int rows, int columns);
  // The outer pane's cells: what the program's pane shows.
  CapturedCells capture() const;
  // capture-pane's text, for failure messages.
  std::string screenText() const;
  // Waits until the condition holds on the capture; false on timeout.
  bool waitUntil(const Condition& condition, std::chrono::milliseconds timeout = defaultTimeout);
  // The cursor of the program's pane, and whether it is shown.
  Position cursor() const;
  bool cursorVisible() const;
  // The program's exit status once it has ended (the pane stays, showing
  // what it left); nullopt on timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);

private:
  std::string tmux(const std::string& socket, std::vector<std::string> arguments) const;

  TempDirectory directory_;
  std::string tmux_;
  std::string inner_;
  std::string outer_;
};

}  // namespace svmenu::testing
