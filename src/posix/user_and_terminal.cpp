/*
 * Turns the real user id and standard input into printable names, each with a fallback when the
 * lookup fails.
 */
#include "posix/user_and_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "posix/account_entry.h"

namespace svmenu {

std::string realUserName() {
  const uid_t uid = ::getuid();
  // An entry with an empty name counts as none.
  if (const auto account = accountEntry(uid); account && !account->name.empty()) return account->name;
  return "uid " + std::to_string(uid);
}

std::string terminalName() {
  std::vector<char> name(256);
  for (;;) {
    const int error = ::ttyname_r(STDIN_FILENO, name.data(), name.size());
    if (error == 0) return name.data();
    // Only ERANGE, a buffer too small, is retried: 256 bytes double up to 4096, then the name is
    // given up as empty.
    if (error != ERANGE || name.size() >= 4096) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace svmenu
