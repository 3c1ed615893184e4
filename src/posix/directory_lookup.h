#pragma once
// A DOS name in a host directory. DOS names ignore case (dos/dos_names.h),
// host names do not. Looking a DOS name up in a host directory takes the
// entry with exactly that name when there is one, else the one entry whose
// name equals it ignoring ASCII case. Two or more entries that
// equal it ignoring case are no match: the name does not say which is meant
// (and the lookup says which they are, from the same reading of the
// directory).
//
// A filter may narrow which entries count at all (the interpreter looks only
// among the programs it may run): an entry it refuses is passed over as if it
// were not there, so "TOOL" finds the program "tool" beside a directory
// "TOOL", and two entries equal ignoring case are ambiguous only when both
// count.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"

namespace svmenu {

// The host path of the entry `name` of `directory`: the two joined by one '/'
// (none is added after a '/' already there, nor to an empty directory).
std::string entryPath(const std::string& directory, std::string_view name);

enum class LookupStatus {
  found,         // name holds the entry's host name
  notFound,      // no entry
  ambiguous,     // no exact name, and two or more entries that equal it ignoring case
  accessDenied,  // the directory may not be searched or read
};

struct EntryLookup {
  LookupStatus status;
  std::string name;
  // Ambiguous: the host names of the entries that equal it ignoring case.
  std::vector<std::string> sameNames = {};
};

// Whether an entry counts, given its host path (entryPath(directory, name)).
using EntryFilter = std::function<bool(const std::string& path)>;

// What becomes of the lookup when the exact name cannot be looked at for a
// reason other than there being no such entry: mostly a directory that may be
// read but not searched, whose listing holds names that cannot be reached.
enum class UnreachableExactName {
  endsLookup,    // accessDenied when the directory may not be searched, else notFound
  isPassedOver,  // as an entry the filter refuses: the other names listed are still matched
};

// Looks name up in the host directory `directory`, among the entries `counts`
// accepts (none: every entry). The name is one path component: empty, ".",
// ".." or a name holding '/' or NUL is never found. The exact name is any kind
// of entry, a dangling link included.
EntryLookup lookUpEntry(const std::string& directory, std::string_view name, const EntryFilter& counts = {},
                        UnreachableExactName unreachable = UnreachableExactName::endsLookup);

}  // namespace svmenu
