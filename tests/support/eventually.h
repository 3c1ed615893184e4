#pragma once
// Waits for a condition that no output announces (a file a job writes, a
// mode the program sets): looks every 5 ms until it holds, or until the
// generous timeout passes. Nothing here measures time for a test to assert
// on; the answer says only whether the condition came true.
#include <chrono>
#include <functional>
#include <thread>

namespace svmenu::testing {

inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(60'000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace svmenu::testing
