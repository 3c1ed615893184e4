#pragma once
// An environment as DOS reads it: a list of NAME=VALUE entries in which the
// first entry that begins with exactly "NAME=" counts. The list is scanned
// here rather than through getenv, which in some C libraries matches names
// in other ways or is not defined to take the first of two entries.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svmenu {

// What stands before the entry's first '=': its name. Empty for an entry
// without one, or one that begins with it: such an entry names nothing.
std::string_view entryName(std::string_view entry);

// The value of the first of `entries` whose name is exactly `name` (case
// counts; `name` is not empty), or nothing when none is.
std::optional<std::string> firstValue(const std::vector<std::string>& entries, std::string_view name);

// This process's environment (environ), in its order.
std::vector<std::string> environmentEntries();

// As firstValue, in this process's environment.
std::optional<std::string> environmentValue(std::string_view name);

}  // namespace svmenu
