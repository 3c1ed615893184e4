/*
 * Finds the running program's path and compares files by identity rather than by spelling.
 */
#include "posix/own_executable_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace svmenu {

std::string ownExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long path without an error, so a full buffer may hold only part: 256 bytes
    // of 256 means another try with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

bool isThisProgram(const std::string& path, const std::string& ownPath) {
  struct stat own {};
  struct stat named {};
  return !path.empty() && ::stat(ownPath.c_str(), &own) == 0 && ::stat(path.c_str(), &named) == 0 &&
         own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

}  // namespace svmenu
