#pragma once
// The process environment as DOS reads it: a list of NAME=VALUE entries in
// which the first entry that begins with exactly "NAME=" counts. The list is
// scanned here rather than through getenv, which in some C libraries matches
// names in other ways or is not defined to take the first of two entries.
#include <optional>
#include <string>
#include <string_view>

namespace svmenu {

// The value of the first entry that begins with exactly `name` followed by
// '=' (case counts), or nothing when no entry does.
std::optional<std::string> environmentValue(std::string_view name);

}  // namespace svmenu
