#pragma once
// Who holds a directory's job lock: the pid that Linux shows for the flock(2)
// lock on that directory in /proc/locks, matched by the directory's device
// and inode. A host without /proc/locks, a lock whose holder has ended (its
// descriptor kept by a child), or one taken in another pid namespace gives
// nothing, and the job log then names no holder.
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_host.h"

namespace svmenu {

// The holder of the flock lock on the file at `path`, from /proc/locks.
std::optional<LockHolder> flockHolder(const std::string& path);

// From the text of /proc/locks ("1: FLOCK  ADVISORY  WRITE 1234
// fe:01:131075 0 EOF", major and minor in hex), the pid of the flock lock
// held on the file of device `major`:`minor` and inode `inode`; the lines of
// waiters ("1: -> FLOCK ...") and of other kinds of lock do not count, nor
// does a pid the kernel could not give (0 or -1).
std::optional<LockHolder> flockHolderIn(std::string_view locks, unsigned long major, unsigned long minor,
                                        unsigned long long inode);

}  // namespace svmenu
