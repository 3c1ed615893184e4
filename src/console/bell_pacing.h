#pragma once
// When each bell sounds. Two bells that come together are heard as one: the
// Linux console restarts the same tone for the second, and desktop terminals
// merge bells or limit their rate. So a bell asked for sooner than
// bellSpacing after the one before is owed: it sounds bellSpacing after that
// one, while the program waits for a key, and never holds the program up.
// A key typed before then is acted on at once and the owed bell is dropped,
// and so is one still owed when a child takes the terminal or the program
// ends: a bell is a call back to the screen, and the operator has come back.
// Keys read from redirected input were there all along and bring nobody
// back: the owed bells sound as such a key is taken, none is lost.
//
// Time goes in and decisions come out; the terminal that waits for keys
// rings the bells (each platform's Terminal).
#include <chrono>
#include <optional>

namespace svmenu {

inline constexpr std::chrono::milliseconds bellSpacing{250};

class BellPacing {
public:
  using Clock = std::chrono::steady_clock;

  // A bell asked for at `now`: true when it is to sound now, false when it
  // is owed (due()).
  bool ask(Clock::time_point now);
  // When the next owed bell is due; nullopt when none is owed.
  std::optional<Clock::time_point> due() const;
  // True when an owed bell is due at `now`: it is to sound now.
  bool takeDue(Clock::time_point now);
  // Every owed bell is dropped.
  void drop() { owed_ = 0; }
  // Every owed bell is to sound at `now`: returns how many.
  int takeAll(Clock::time_point now);

private:
  std::optional<Clock::time_point> lastSounded_;
  int owed_ = 0;
};

}  // namespace svmenu
