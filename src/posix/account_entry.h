#pragma once
// An account's passwd entry: what the job log names the user by, and what a
// login's job environment takes HOME, USER, LOGNAME and SHELL from.
#include <sys/types.h>

#include <optional>
#include <string>

namespace svmenu {

struct AccountEntry {
  std::string name;
  std::string home;
  std::string shell;
};

// The passwd entry of `uid`, if it has one.
std::optional<AccountEntry> accountEntry(uid_t uid);

}  // namespace svmenu
