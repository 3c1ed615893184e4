#pragma once
// The job lock of a tool directory on a POSIX host: flock(2) on the
// directory itself, so no file is created for it. Every menu takes it before
// a job's setup copy and keeps it until the tool has ended. The lock belongs
// to the open directory (its open file description), and the kernel drops
// it when the last descriptor of that closes: the job's commands inherit one
// (run_command.h), so a menu killed while its tool runs leaves the lock held
// until the tool, and everything the tool started, has ended too.
//
// What they inherit is a descriptor of the tool directory opened for
// reading only, by the account they run as: their own current directory,
// which they can read and search already. It gives them no file they could
// not open through it, only a share of the lock, which they hold on (or let
// go of, for their own job alone).
#include <memory>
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

// The open directory of a lock that lockDirectory gave, for the job's
// commands to inherit, for as long as its hold lives; none for any other.
std::weak_ptr<const FileDescriptor> lockDescriptor(const DirectoryLock& lock);

}  // namespace svmenu
