#pragma once
// How often a directory is opened (to be read: opendir(3), or open(2) of it)
// while the watch lasts, as inotify(7) sees it: for tests that show that a
// walk reads each directory once.
#include <filesystem>

#include "posix/file_descriptor.h"

namespace svmenu::testing {

class DirectoryOpens {
public:
  explicit DirectoryOpens(const std::filesystem::path& directory);

  // The opens of the directory itself (not of its entries) seen so far.
  int count() const;

private:
  FileDescriptor watch_;
  mutable int seen_ = 0;
};

}  // namespace svmenu::testing
