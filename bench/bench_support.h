#pragma once
// What the benchmark's measurements share: the prompt they wait for, the
// scratch directories they run in, and the reduction of times to figures.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "support/pty_session.h"

namespace svmenu::bench {

using Clock = testing::PtySession::Clock;

// The menu's prompt, on row 22 while it waits for a key.
inline constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
inline constexpr int promptRow = 22;

double milliseconds(Clock::duration duration);

// The middle value, or the mean of the two middle ones; nullopt for none.
std::optional<double> median(std::vector<double> values);

// The menu drawn again after a job: the first bell since `bellsBefore` (the
// job's end), then the prompt. The second bell comes a quarter of a second
// after the first, while the menu already waits for a key.
testing::PtySession::Condition menuDrawnAfterJob(int bellsBefore);
// The menu at rest after a job: both bells since `bellsBefore`, and the
// prompt.
testing::PtySession::Condition menuBackAfterJob(int bellsBefore);

// Where scratch files go: $TMPDIR, or /tmp.
std::filesystem::path scratchRoot();

// A new empty directory under scratchRoot(), removed with everything in it
// at the end of its scope.
class ScratchDirectory {
public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace svmenu::bench
