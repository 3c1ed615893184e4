#include "posix/tty/terminfo.h"

#include <string>
#include <string_view>

// term.h defines a macro for every capability name, so it comes last and this
// file uses no other names.
#include <curses.h>
#include <term.h>

namespace svmenu {

namespace {

bool isKeyName(const char* name) { return name != nullptr && name[0] == 'k'; }

// tigetstr's answer for a capability the entry has: not absent (nullptr), not
// a name that is no string (-1), not cancelled or empty.
bool present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// terminfo keeps strings NUL-terminated and writes a NUL byte as \200.
std::string sentBytes(std::string_view stored) {
  std::string bytes(stored);
  for (char& byte : bytes) {
    if (byte == '\x80') byte = '\0';
  }
  return bytes;
}

void add(std::vector<KeyCapability>& keys, const char* name, const char* value) {
  if (!isKeyName(name) || !present(value)) return;
  keys.push_back({name, sentBytes(value)});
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
    description.features.backgroundColourErase = tigetflag("bce") > 0;
    description.features.eraseCharacters = present(tigetstr("ech"));
    description.features.addressesCursor = present(tigetstr("cup"));
    std::vector<KeyCapability>& keys = description.keys;
    for (int i = 0; strnames[i] != nullptr; ++i) add(keys, strnames[i], tigetstr(strnames[i]));
    // The extended names follow the extended booleans and numbers; their
    // strings are the last ext_Strings of the entry's strings.
    const TERMTYPE& entry = cur_term->type;
    const int namesBefore = entry.ext_Booleans + entry.ext_Numbers;
    for (int i = 0; i < entry.ext_Strings; ++i) {
      const char* extendedName = entry.ext_Names[namesBefore + i];
      add(keys, extendedName, tigetstr(extendedName));
    }
  } catch (...) {
    del_curterm(cur_term);
    throw;
  }
  del_curterm(cur_term);
  return description;
}

}  // namespace svmenu
