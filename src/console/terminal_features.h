#pragma once
// What the terminal named by $TERM offers beyond plain ANSI sequences, read
// from its terminfo entry. The presenter uses an erase or repeat sequence only
// where the entry lists it; every terminal gets cursor positioning, SGR
// colours and erase-in-display, which all terminals of this century have.
namespace svmenu {

struct TerminalFeatures {
  // bce: erasing fills with the current background colour (without it an
  // erase would show the terminal's default background).
  bool backgroundColourErase = false;
  // ech: CSI n X erases n cells from the cursor, leaving the cursor there.
  bool eraseCharacters = false;
  // rep: CSI n b repeats the last character written n more times.
  bool repeatCharacter = false;
};

// The features of the terminal type `name` (nullptr: $TERM); none when the
// type is unset or unknown.
TerminalFeatures terminalFeatures(const char* name = nullptr);

}  // namespace svmenu
