#pragma once
// The name of every terminal type in the terminfo database of this machine
// (Debian's ncurses-base and ncurses-term hold more than a thousand).
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace svmenu::testing {

inline std::vector<std::string> terminfoNames() {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      if (it->is_regular_file(error) && it.depth() == 1) names.insert(it->path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

}  // namespace svmenu::testing
