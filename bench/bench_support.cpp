/*
 * Turns measured times into figures, tells from bells and prompt how far a menu has got after a
 * job, and makes scratch directories that remove themselves.
 */
#include "bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace svmenu::bench {

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::optional<double> median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // Sorted 1, 2, 3, 4 has middle 2 and gives (2 + 3) / 2 = 2.5.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

testing::PtySession::Condition menuDrawnAfterJob(int bellsBefore) {
  return [bellsBefore](const testing::EmulatedTerminal& terminal) {
    // With 3 bells before, 4 are enough, and >= still holds if the second has rung by the time of
    // the check.
    return terminal.bells() >= bellsBefore + 1 && testing::rowShows(promptRow, prompt)(terminal);
  };
}

testing::PtySession::Condition menuBackAfterJob(int bellsBefore) {
  return [bellsBefore](const testing::EmulatedTerminal& terminal) {
    return terminal.bells() >= bellsBefore + 2 && testing::rowShows(promptRow, prompt)(terminal);
  };
}

std::filesystem::path scratchRoot() {
  const char* const directory = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise scratch paths would be relative to the working
  // directory.
  return directory != nullptr && *directory != '\0' ? directory : "/tmp";
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (scratchRoot() / "svbench.XXXXXX").string();
  // mkdtemp writes the real name over the X's in place.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory in " + scratchRoot().string());
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace svmenu::bench
