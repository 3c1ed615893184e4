#pragma once
// Replacing a file as a whole or not at all.
//
// The new contents go to a temporary file beside the destination (unnamed
// until it is complete, where the file system allows), which is synced and
// then renamed over it. rename(2) swaps the directory entry in one
// step: a reader sees the old file or the new one, never a mixture; a reader
// that holds the old file open keeps reading the old contents; and a copy that
// fails or is cut short leaves the old destination as it was.
#include <sys/types.h>

#include <optional>
#include <string>

namespace svmenu::svcmd {

struct ReplacementFailure {
  enum class Side { source, destination };
  Side side;  // reading the source failed, or writing the destination
  int error;  // errno
};

// Copies everything readable from `sourceFd` to `destinationPath`, which
// gets the permission bits `mode`. On failure the temporary file is removed
// and the destination is untouched. SIGINT, SIGQUIT, SIGTERM and SIGHUP are
// held while the temporary file exists, so that no signal leaves it behind;
// one that arrives meanwhile takes effect as soon as the copy is over. A
// write past the file size limit fails with EFBIG (its SIGXFSZ is held and
// dropped), as a full disk fails with ENOSPC.
std::optional<ReplacementFailure> replaceWithCopy(int sourceFd, const std::string& destinationPath,
                                                  mode_t mode);

}  // namespace svmenu::svcmd
