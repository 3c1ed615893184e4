#pragma once
// An open directory stream (opendir(3)), closed when it goes.
#include <dirent.h>

#include <memory>

namespace svmenu {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Empty when opendir failed (errno says why).
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

}  // namespace svmenu
