/*
 * Finds the real user's name and the terminal on standard input, enlarging the buffer while it
 * proves too small and giving a substitute instead of an error.
 */
#include "posix/session_facts.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace svmenu {

std::string realUserName() {
  const uid_t uid = ::getuid();
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    // Doubling ends at 1 MiB; after that uid 1000 is shown as "uid 1000".
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == 0 && found != nullptr && found->pw_name != nullptr) return found->pw_name;
    return "uid " + std::to_string(uid);
  }
}

std::string terminalName() {
  std::vector<char> name(256);
  for (;;) {
    const int error = ::ttyname_r(STDIN_FILENO, name.data(), name.size());
    if (error == 0) return name.data();
    // Sizes run 256, 512, 1024, 2048, 4096, then the name is given up as empty.
    if (error != ERANGE || name.size() >= 4096) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace svmenu
