#pragma once
// What a terminal offers beyond the sequences every terminal draws alike
// (control_sequences.h), and whether it can show a full screen at all. The
// host reads them from the terminal's description (posix/tty/terminfo.h).
namespace svmenu {

struct TerminalFeatures {
  // bce: erasing fills with the current background colour (without it an
  // erase would show the terminal's default background).
  bool backgroundColourErase = false;
  // ech: CSI n X erases n cells from the cursor, leaving the cursor there.
  bool eraseCharacters = false;
  // cup: the cursor can be put at any cell. False only for an entry that
  // lacks it (dumb, a printing terminal): a type terminfo does not know is
  // taken to be an ANSI terminal that can.
  bool addressesCursor = true;
};

}  // namespace svmenu
