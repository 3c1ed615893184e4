#include "posix/tty/terminfo.h"

#include <cstddef>

// term.h defines a macro for every capability name, so it comes last and this
// file uses no other names.
#include <curses.h>
#include <term.h>

namespace svmenu {

namespace {

bool isKeyName(const char* name) { return name != nullptr && name[0] == 'k'; }

// A string the entry has: not absent (nullptr), not cancelled (-1, which is
// also tigetstr's answer for a name that is no string), not empty.
bool present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// One key string the entry has, with its bytes as the terminal sends them:
// terminfo keeps strings NUL-terminated and writes a NUL byte as \200.
void add(std::vector<KeyCapability>& keys, const char* name, const char* value) {
  if (!present(value)) return;
  KeyCapability& key = keys.emplace_back();
  key.name = name;
  key.bytes = value;
  for (char& byte : key.bytes) {
    if (byte == '\x80') byte = '\0';
  }
}

}  // namespace

TerminalDescription describeTerminal(const char* name) {
  // The file descriptor -1: setupterm then looks at no terminal (it neither
  // reads the mode nor the size), it only loads the entry. An entry it
  // refuses (a hard-copy or generic type) may still be loaded.
  TERMINAL* const before = cur_term;
  int status = 0;
  if (setupterm(name, -1, &status) != OK || status != 1) {
    if (cur_term != nullptr && cur_term != before) del_curterm(cur_term);
    return {};
  }
  TerminalDescription description;
  try {
    // The capabilities' own macros read the loaded entry by index.
    description.features.backgroundColourErase = back_color_erase > 0;
    description.features.eraseCharacters = present(erase_chars);
    description.features.addressesCursor = present(cursor_address);
    // The entry's strings are one array, read by index with no lookup of
    // their names: the predefined ones first, in the order of strnames, then
    // the extended ones, in the order of their names in ext_Names (where
    // they follow the extended booleans' and numbers' names).
    const TERMTYPE& entry = cur_term->type;
    const int predefined = entry.num_Strings - entry.ext_Strings;
    const int namesBefore = entry.ext_Booleans + entry.ext_Numbers;
    std::size_t room = 0;
    for (int i = 0; i < predefined && strnames[i] != nullptr; ++i)
      room += isKeyName(strnames[i]) && present(entry.Strings[i]);
    for (int i = 0; i < entry.ext_Strings; ++i)
      room += isKeyName(entry.ext_Names[namesBefore + i]) && present(entry.Strings[predefined + i]);
    std::vector<KeyCapability>& keys = description.keys;
    keys.reserve(room);
    for (int i = 0; i < predefined && strnames[i] != nullptr; ++i) {
      if (isKeyName(strnames[i])) add(keys, strnames[i], entry.Strings[i]);
    }
    for (int i = 0; i < entry.ext_Strings; ++i) {
      const char* extendedName = entry.ext_Names[namesBefore + i];
      if (isKeyName(extendedName)) add(keys, extendedName, entry.Strings[predefined + i]);
    }
  } catch (...) {
    del_curterm(cur_term);
    throw;
  }
  del_curterm(cur_term);
  return description;
}

}  // namespace svmenu
