#pragma once
// Replacing a file as a whole or not at all, and where that cannot be,
// rewriting it in place.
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
  // Reading the source failed, or writing the destination; or the
  // temporary file could not be made (the directory takes no new file:
  // EACCES) or given the old file's owner and group (EPERM), and nothing has
  // been read or written yet: the destination may still be rewritten in
  // place (rewriteInPlace).
  enum class Side { source, destination, placement };
  Side side;
  int error;  // errno
};

// What the destination keeps: its permission bits, and where it exists
// already, its owner and group.
struct KeptAttributes {
  mode_t mode = 0644;
  std::optional<uid_t> owner;
  std::optional<gid_t> group;
};

// Copies everything readable from `sourceFd` to `destinationPath`, which
// gets the permission bits, owner and group of `kept` (fchown where they
// differ from the temporary file's). `expectedSize` is the source's size
// when it was looked at (0: not known), for the room reserved at once: only
// a hint, the copy takes what the source holds. On failure the temporary
// file is removed and the destination is untouched. SIGINT, SIGQUIT, SIGTERM and SIGHUP are
// held while the temporary file exists, so that no signal leaves it behind;
// one that arrives meanwhile takes effect as soon as the copy is over. A
// write past the file size limit fails with EFBIG (its SIGXFSZ is held and
// dropped), as a full disk fails with ENOSPC.
std::optional<ReplacementFailure> replaceWithCopy(int sourceFd, const std::string& destinationPath,
                                                  const KeptAttributes& kept, off_t expectedSize = 0);

// Where the file cannot be replaced (see Side::placement): rewrites the
// existing regular file `destinationPath` in place, which keeps its owner,
// group and mode. It is opened O_WRONLY | O_NOFOLLOW without truncation
// (and must be the file `expected` describes: st_dev and st_ino), written
// from `sourceFd` whole, then truncated to what was written and synced. A
// failure part-way leaves it incomplete; the caller reports it, so that
// nothing starts with it, and the next copy rewrites it. The same signals
// are held as for a replacement.
std::optional<ReplacementFailure> rewriteInPlace(int sourceFd, const std::string& destinationPath,
                                                 dev_t expectedDevice, ino_t expectedInode);

}  // namespace svmenu::svcmd
