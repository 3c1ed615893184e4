/*
 * Counts the owed bells and spaces them from the last one sounded.
 */
#include "console/bell_pacing.h"

#include <utility>

namespace svmenu {

bool BellPacing::ask(Clock::time_point now) {
  // While one is owed a new bell queues behind it, however late.
  if (owed_ == 0 && (!lastSounded_ || now - *lastSounded_ >= bellSpacing)) {
    lastSounded_ = now;
    return true;
  }
  ++owed_;
  return false;
}

std::optional<BellPacing::Clock::time_point> BellPacing::due() const {
  if (owed_ == 0) return std::nullopt;
  // lastSounded_ is set here: ask owes a bell only after one has sounded.
  return *lastSounded_ + bellSpacing;
}

bool BellPacing::takeDue(Clock::time_point now) {
  const auto at = due();
  if (!at || now < *at) return false;
  --owed_;
  lastSounded_ = now;
  return true;
}

int BellPacing::takeAll(Clock::time_point now) {
  const int owed = std::exchange(owed_, 0);
  if (owed > 0) lastSounded_ = now;
  return owed;
}

}  // namespace svmenu
