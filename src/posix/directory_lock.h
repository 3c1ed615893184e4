#pragma once
// The job lock of a tool directory on a POSIX host: flock(2) on the
// directory itself, so no file is created for it. Every menu takes it before
// a job's setup copy and keeps it until the tool has ended; the kernel drops
// it when the holder's descriptor closes, also when the menu is killed.
#include <string>

#include "dos/dos_host.h"
#include "posix/file_descriptor.h"
#include "posix/file_identity.h"

namespace svmenu {

// The directory opened as the lock needs it (flock(2) takes an open
// descriptor): read-only; invalid when it cannot be opened (errno says why).
FileDescriptor openForLock(const std::string& path);

// Tries the exclusive lock of a directory without waiting. A file system
// without locks (ENOLCK, EOPNOTSUPP, EBADF on some network file systems), or
// a directory that cannot be opened for reading, gives `unavailable`.
// `held`, when given, gets the identity of the directory opened for the
// lock (fstat of its descriptor; of one opened with O_PATH where it could
// not be opened for reading), whatever the outcome: what a job then checks
// must be that directory.
DirectoryLock lockDirectory(const std::string& path, std::optional<FileIdentity>* held = nullptr);

}  // namespace svmenu
