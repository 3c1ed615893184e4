/*
 * Walks environ in order and copies out the first matching value, so the result does not depend on
 * later changes to the environment.
 */
#include "posix/environment.h"

#include <unistd.h>

namespace svmenu {

std::optional<std::string> environmentValue(std::string_view name) {
  if (environ == nullptr) return std::nullopt;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=') {
      return std::string(text.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

}  // namespace svmenu
