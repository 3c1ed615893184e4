#pragma once
// DOS names on a POSIX directory: DOS ignores the case of letters, the host
// does not. A name is matched exactly first; if no entry has that exact
// name, the one entry equal to it ignoring ASCII case is taken. Two or more
// such entries name nothing, rather than one picked at random.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace svmenu::svcmd {

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Decides whether an entry counts, given its path (directory/name).
using EntryFilter = std::function<bool(const std::string& path)>;

// The name of the entry of `directory` that `name` names, or nothing.
// Only entries the filter accepts count (no filter: every entry).
// A directory that cannot be read lists nothing, but an exact name still
// matches.
std::optional<std::string> findEntry(const std::string& directory, std::string_view name,
                                     const EntryFilter& accept = {});

// `directory` + "/" + `name`.
std::string joinPath(const std::string& directory, std::string_view name);

}  // namespace svmenu::svcmd
