#pragma once
// Which file a path or an open descriptor is: its device and inode. Two
// looks at "the same" directory are the same only when these agree, so a
// directory swapped under a name between them is told apart.
#include <sys/stat.h>

#include <optional>
#include <string>

namespace svmenu {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Of the file a path names (links followed); nothing when it cannot be looked at.
inline std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// Of an open descriptor's file.
inline std::optional<FileIdentity> identityOf(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace svmenu
