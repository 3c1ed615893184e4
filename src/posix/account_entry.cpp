/*
 * Looks a uid up with getpwuid and copies the strings out, because a later passwd call may
 * overwrite that record.
 */
#include "posix/account_entry.h"

#include <pwd.h>

namespace svmenu {

std::optional<AccountEntry> accountEntry(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  if (entry == nullptr) return std::nullopt;
  const auto text = [](const char* field) { return std::string(field != nullptr ? field : ""); };
  return AccountEntry{text(entry->pw_name), text(entry->pw_dir), text(entry->pw_shell)};
}

}  // namespace svmenu
