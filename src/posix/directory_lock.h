#pragma once
// The job lock of a tool directory on a POSIX host: flock(2) on the
// directory itself, so no file is created for it. Every menu takes it before
// a job's setup copy and keeps it until the tool has ended; the kernel drops
// it when the holder's descriptor closes, also when the menu is killed.
#include <string>

#include "dos/dos_host.h"

namespace svmenu {

// Tries the exclusive lock of a directory without waiting. A file system
// without locks (ENOLCK, EOPNOTSUPP, EBADF on some network file systems), or
// a directory that cannot be opened for reading, gives `unavailable`.
DirectoryLock lockDirectory(const std::string& path);

}  // namespace svmenu
