#pragma once
// A Terminal for tests: keys come from a script, and every call is logged with
// the screen as it stood, so a test can look at what the user would have seen
// at each waiting point.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace svmenu::testing {

// An extended key's text: code 0 and a scan code.
inline std::string extendedKey(unsigned char scan) { return std::string{'\0', static_cast<char>(scan)}; }

class ScriptedTerminal final : public Terminal {
public:
  explicit ScriptedTerminal(std::vector<std::string> keys = {}, bool interactive = true)
      : pending_(keys.begin(), keys.end()), interactive_(interactive) {}

  // Keys that arrive only after the pending ones were discarded. Called again,
  // the keys that arrive after the discard after that, and so on; a discard
  // with no keys left to arrive leaves none pending.
  void keysAfterDiscard(std::vector<std::string> keys) { late_.emplace_back(keys.begin(), keys.end()); }
  // The cursor position cursorPosition reports.
  void childLeavesCursorAt(std::optional<Position> position) { childCursor_ = position; }

  void present(const Screen& screen) override;
  // Ends the program with status 0 when the script runs out, as the end of
  // redirected input does.
  std::string readKey(KeyWait wait) override;
  void discardPendingKeys() override;
  void bell() override;
  bool interactive() const override { return interactive_; }
  void pause(std::chrono::milliseconds length) override;
  void handOver(const Screen& screen) override;
  void takeBack() override;
  std::optional<Position> cursorPosition() override;
  void keepChildOutput() override;
  void finish(const Screen& screen) override;

  // "present", "key:<text>", "bell", "pause", "discard", "handOver", "takeBack",
  // "cursorPosition", "finish".
  const std::vector<std::string>& events() const { return events_; }
  // The screen at each readKey, in order: what the operator saw when each key was taken.
  const std::vector<Screen>& screensAtKeys() const { return screensAtKeys_; }
  const Screen& lastPresented() const { return lastPresented_; }
  std::size_t keysLeft() const { return pending_.size(); }
  int bells() const { return bells_; }

private:
  std::deque<std::string> pending_;
  std::deque<std::deque<std::string>> late_;
  bool interactive_;
  std::optional<Position> childCursor_;
  std::vector<std::string> events_;
  std::vector<Screen> screensAtKeys_;
  Screen lastPresented_;
  int bells_ = 0;
};

}  // namespace svmenu::testing
