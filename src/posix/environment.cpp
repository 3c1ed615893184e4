/*
 * Walks NAME=VALUE entries from the front and returns a copy of the value in the first one whose
 * name matches exactly. The lookup in a given list and the one in environ share a single matching
 * helper, so case, duplicates and nameless entries are treated alike in both.
 */
#include "posix/environment.h"

#include <unistd.h>

namespace svmenu {

namespace {

// The value of `entry` when `name` is its name.
std::optional<std::string> valueIfNamed(std::string_view entry, std::string_view name) {
  // An empty `name` would equal the empty name of an entry without '=', and the substr below could
  // then start past its end.
  if (name.empty() || entryName(entry) != name) return std::nullopt;
  // The 1 steps over '=': "TZ=UTC0" gives "UTC0", and "TZ=" an empty value rather than nothing.
  return std::string(entry.substr(name.size() + 1));
}

}  // namespace

std::string_view entryName(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  return equals == std::string_view::npos ? std::string_view{} : entry.substr(0, equals);
}

std::optional<std::string> firstValue(const std::vector<std::string>& entries, std::string_view name) {
  for (const std::string& entry : entries) {
    if (auto value = valueIfNamed(entry, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::optional<std::string> environmentValue(std::string_view name) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (auto value = valueIfNamed(*entry, name)) return value;
  }
  return std::nullopt;
}

}  // namespace svmenu
