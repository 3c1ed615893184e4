#pragma once
// DOS names ignore case, host names do not. Looking a DOS name up in a host
// directory takes the entry with exactly that name when there is one, else the
// one entry whose name equals it ignoring ASCII case. Two or more entries that
// equal it ignoring case are no match: the name does not say which is meant.
#include <string>
#include <string_view>

namespace svmenu {

// True when a and b are equal with ASCII letters compared ignoring case; every
// other byte (UTF-8 included) must be equal.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

enum class LookupStatus {
  found,         // name holds the entry's host name
  notFound,      // no entry, or two or more that equal the name ignoring case
  accessDenied,  // the directory may not be searched or read
};

struct EntryLookup {
  LookupStatus status;
  std::string name;
};

// Looks name up in the host directory `directory`. The name is one path
// component: empty, ".", ".." or a name holding '/' or NUL is never found.
EntryLookup lookUpEntry(const std::string& directory, std::string_view name);

}  // namespace svmenu
