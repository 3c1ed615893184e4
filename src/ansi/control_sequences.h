#pragma once
// Every control sequence the program sends to the terminal, built here and
// nowhere else.
//
// Terminfo says what a terminal should do; what the user sees is decided by
// the emulator behind TERM, and many that call themselves xterm-256color draw
// some sequences differently or not at all. So the program keeps to a closed
// set that every common emulator draws alike (xterm, VTE, Konsole, kitty,
// alacritty, rxvt-unicode, st, tmux, screen, the Linux console, mosh):
//
//   CUP      CSI r;c H    put the cursor at a cell: the one move all terminals have
//   CUF      CSI n C      move right within a row: VT100, shorter than CUP over a gap
//   CUB      CSI n D      move left within a row: VT100, likewise
//   SGR      CSI ... m    colours 30-37, 40-47, 90-97, blink 5 and 25, reset 0: the PC attributes
//   ED       CSI J        erase below the cursor: clears under a picture on a taller terminal
//   ED       CSI 2 J      erase the display: the start of every repaint
//   EL       CSI K        erase to the end of the row: a row that ends in blanks of one colour
//   ECH      CSI n X      erase n cells: a run of blanks, only where terminfo lists ech and bce
//   DECTCEM  CSI ? 25 l/h hide the cursor while the menu waits, show it for a child and at the end
//   paste    CSI ? 2004 h/l  bracketed paste, so pasted text is never taken as keys
//   DSR      CSI 6 n      ask where a child left the cursor
//
// and of the control characters only BEL, the bell. Never REP (CSI n b,
// repeat the last character): tmux before 3.5 repeats only ASCII characters,
// so a frame line of ═ disappears, and mosh and many emulators that claim to
// be xterm do not implement it at all, though their TERM's entry lists it.
// Nor CHA (CSI n G): a VT220 lacks it, and CUF and CUB do its work.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace svmenu {

// CUP, with the parts left out that are 1 (CSI H for the top-left corner).
void appendCursorPosition(std::string& out, int row, int column);
std::size_t cursorPositionLength(int row, int column);
// CUF and CUB by `count` cells, the count left out where it is 1.
void appendCursorForward(std::string& out, int count);
void appendCursorBackward(std::string& out, int count);
// The length of CUF, CUB or ECH with this count.
std::size_t countedSequenceLength(int count);

// SGR with these parameters, in order.
void appendGraphicRendition(std::string& out, std::span<const int> parameters);
inline constexpr std::string_view defaultRendition = "\x1b[0m";

inline constexpr std::string_view eraseDisplay = "\x1b[2J";
inline constexpr std::string_view eraseBelow = "\x1b[J";
inline constexpr std::string_view eraseLineRest = "\x1b[K";
// ECH: `count` cells from the cursor, which stays where it is.
void appendEraseCharacters(std::string& out, int count);

inline constexpr std::string_view hideCursor = "\x1b[?25l";
inline constexpr std::string_view showCursor = "\x1b[?25h";
inline constexpr std::string_view pasteOn = "\x1b[?2004h";
inline constexpr std::string_view pasteOff = "\x1b[?2004l";
inline constexpr std::string_view askCursorPosition = "\x1b[6n";
inline constexpr std::string_view bellCharacter = "\a";

// What a fault leaves (written from a signal handler, so one constant):
// default colours, paste off, the cursor shown.
inline constexpr std::string_view leaveAllModes = "\x1b[0m\x1b[?2004l\x1b[?25h";

}  // namespace svmenu
