// The keys of each kind of terminal, as the key decoder gives them: xterm's
// function, cursor and editing keys with every modifier, rxvt's, the Linux
// console's and tmux's, Alt with a key, and plain bytes.
#include "ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/key_decoder_cases.h"

namespace svmenu::key_decoder_cases {
namespace {

// The PC's codes, F1..F12 alone, with Shift, Ctrl and Alt.
constexpr int fPlain[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
// The four code rows and fNumber share one index, i for F(i+1), so an entry shifted in one of them
// pairs wrong codes in the loops below. At i = 4, F5 is 63 alone, 88 with Shift, 98 with Ctrl and
// 108 with Alt. The first ten codes of a row are consecutive, but F11 and F12 jump to the 133 to
// 140 range.
constexpr int fShift[] = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr int fCtrl[] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr int fAlt[] = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};
// VT220 numbers of F1..F12 (F1..F4 in rxvt and xterm's VT220 mode).
constexpr int fNumber[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};

// The table is built from the rows above. xterm's modifier parameter is 1 plus a sum of bits:
// Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is Ctrl, 6 is Ctrl+Shift and 9 is Meta, which has to give
// the same code as Alt.
TEST(KeyDecoderTest, XtermFunctionKeysWithEveryModifier) {
  std::vector<KeyCase> cases;
  const std::string letters = "PQRS";
  // F1 to F4 end in a letter instead of a number and a tilde. At i = 2 the Shift case is CSI 1;2R,
  // which also has the form of a cursor report; it counts as Shift+F3 because no script here turns
  // report expectation on.
  for (int i = 0; i < 4; ++i) {
    cases.push_back({ss3 + letters[i], ext(fPlain[i])});
    cases.push_back({csi + "1;2" + letters[i], ext(fShift[i])});
    cases.push_back({csi + "1;5" + letters[i], ext(fCtrl[i])});
    cases.push_back({csi + "1;3" + letters[i], ext(fAlt[i])});
    cases.push_back({csi + "1;6" + letters[i], ext(fCtrl[i])});  // Ctrl+Shift: Ctrl wins
    cases.push_back({csi + "1;7" + letters[i], ext(fAlt[i])});   // Ctrl+Alt: Alt wins
    cases.push_back({csi + "1;9" + letters[i], ext(fAlt[i])});   // Meta
    // The modifier stands right between SS3 and the letter, with no leading "1;": SS3 2P is
    // Shift+F1, code 84.
    cases.push_back({ss3 + "2" + letters[i], ext(fShift[i])});   // old xterm
  }
  // F5 to F12 take their numbers from fNumber because the numbering has gaps: F5 is 15 but F6 is
  // 17, so it can't be computed from i.
  for (int i = 4; i < 12; ++i) {
    const std::string n = std::to_string(fNumber[i]);
    cases.push_back({csi + n + "~", ext(fPlain[i])});
    cases.push_back({csi + n + ";2~", ext(fShift[i])});
    cases.push_back({csi + n + ";5~", ext(fCtrl[i])});
    cases.push_back({csi + n + ";3~", ext(fAlt[i])});
    // 8 is 1 + 1 + 2 + 4, all three modifiers at once, and Alt outranks the others: CSI 15;8~
    // gives 108.
    cases.push_back({csi + n + ";8~", ext(fAlt[i])});  // Shift+Alt+Ctrl
  }
  expectKeys(cases);
}

// Shift has no codes of its own on these keys and must fall back to the plain one: CSI 1;2A gives
// 72 just as CSI A does, while Ctrl gives 141 and Alt 152.
TEST(KeyDecoderTest, XtermCursorAndEditingKeys) {
  expectKeys({
      {csi + "A", ext(72)},      {csi + "B", ext(80)},      {csi + "C", ext(77)},      {csi + "D", ext(75)},
      {csi + "H", ext(71)},      {csi + "F", ext(79)},      {csi + "E", ext(76)},      {ss3 + "A", ext(72)},
      {ss3 + "B", ext(80)},      {ss3 + "C", ext(77)},      {ss3 + "D", ext(75)},      {ss3 + "H", ext(71)},
      {ss3 + "F", ext(79)},      {csi + "1;2A", ext(72)},   {csi + "1;5A", ext(141)},  {csi + "1;5B", ext(145)},
      {csi + "1;5C", ext(116)},  {csi + "1;5D", ext(115)},  {csi + "1;5H", ext(119)},  {csi + "1;5F", ext(117)},
      {csi + "1;3A", ext(152)},  {csi + "1;3B", ext(160)},  {csi + "1;3C", ext(157)},  {csi + "1;3D", ext(155)},
      {csi + "1;3H", ext(151)},  {csi + "1;3F", ext(159)},  {csi + "2~", ext(82)},     {csi + "3~", ext(83)},
      {csi + "5~", ext(73)},     {csi + "6~", ext(81)},     {csi + "2;2~", ext(82)},   {csi + "3;5~", ext(147)},
      {csi + "2;5~", ext(146)},  {csi + "5;5~", ext(132)},  {csi + "6;5~", ext(118)},  {csi + "3;3~", ext(163)},
      {csi + "2;3~", ext(162)},  {csi + "5;3~", ext(153)},  {csi + "6;3~", ext(161)},  {csi + "Z", ext(15)},
      {csi + ";5A", ext(141)},   // an empty first parameter is 1
      {csi + "1A", ext(72)},
  });
}

// The final byte carries the modifier here: ~ for none, $ for Shift, ^ for Ctrl and @ for both,
// where Ctrl wins, so 23^ and 23@ both give 137. Numbers 25 to 34 are Shift+F3 to Shift+F10, hence
// 25~ gives 86 and 25^ gives 96.
TEST(KeyDecoderTest, RxvtKeys) {
  std::vector<KeyCase> cases = {
      {csi + "7~", ext(71)},    {csi + "8~", ext(79)},    {csi + "7$", ext(71)},     {csi + "7^", ext(119)},
      {csi + "8^", ext(117)},   {csi + "2^", ext(146)},   {csi + "3^", ext(147)},    {csi + "5^", ext(132)},
      {csi + "6^", ext(118)},   {csi + "3@", ext(147)},   {csi + "2$", ext(82)},     {csi + "a", ext(72)},
      {csi + "b", ext(80)},     {csi + "c", ext(77)},     {csi + "d", ext(75)},      {ss3 + "a", ext(141)},
      {ss3 + "b", ext(145)},    {ss3 + "c", ext(116)},    {ss3 + "d", ext(115)},     {csi + "23$", ext(135)},
      {csi + "24$", ext(136)},  {csi + "23^", ext(137)},  {csi + "24^", ext(138)},   {csi + "23@", ext(137)},
      {csi + "25~", ext(86)},   {csi + "26~", ext(87)},   {csi + "28~", ext(88)},    {csi + "29~", ext(89)},
      {csi + "31~", ext(90)},   {csi + "32~", ext(91)},   {csi + "33~", ext(92)},    {csi + "34~", ext(93)},
      {csi + "25^", ext(96)},   {csi + "34@", ext(103)},
      // Alt: ESC before the whole sequence.
      {"\x1b" + csi + "A", ext(152)},   {"\x1b" + csi + "15~", ext(108)}, {"\x1b" + ss3 + "a", ext(152)},
      {"\x1b" + csi + "7~", ext(151)},  {"\x1b" + csi + "11~", ext(104)}, {"\x1b" + csi + "5^", ext(153)},
      // The keypad in application mode: NumLock-off keys, never digits.
      {ss3 + "p", ext(82)},  {ss3 + "q", ext(79)},  {ss3 + "r", ext(80)},  {ss3 + "s", ext(81)},
      {ss3 + "t", ext(75)},  {ss3 + "u", ext(76)},  {ss3 + "v", ext(77)},  {ss3 + "w", ext(71)},
      {ss3 + "x", ext(72)},  {ss3 + "y", ext(73)},  {ss3 + "n", ext(83)},  {ss3 + "M", "\r"},
      {ss3 + "j", "*"},      {ss3 + "k", "+"},      {ss3 + "m", "-"},      {ss3 + "o", "/"},
  };
  // Unlike the xterm loop this starts at F1, since the first four keys are numbered too: CSI 11~
  // gives 59 and CSI 11^ gives 94.
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(fNumber[i]);
    cases.push_back({csi + n + "~", ext(fPlain[i])});
    cases.push_back({csi + n + "^", ext(fCtrl[i])});
  }
  expectKeys(cases);
}

// The second bracket changes what the letter means: CSI [A is F1, code 59, while CSI A stays
// cursor up, code 72. The decoder must therefore not finish at that bracket.
TEST(KeyDecoderTest, LinuxConsoleKeys) {
  expectKeys({
      {csi + "[A", ext(59)},  {csi + "[B", ext(60)},  {csi + "[C", ext(61)},  {csi + "[D", ext(62)},
      {csi + "[E", ext(63)},  {csi + "17~", ext(64)}, {csi + "18~", ext(65)}, {csi + "19~", ext(66)},
      {csi + "20~", ext(67)}, {csi + "21~", ext(68)}, {csi + "23~", ext(133)}, {csi + "24~", ext(134)},
      {csi + "1~", ext(71)},  {csi + "4~", ext(79)},  {csi + "2~", ext(82)},  {csi + "3~", ext(83)},
      {csi + "5~", ext(73)},  {csi + "6~", ext(81)},  {csi + "G", ext(76)},   {csi + "A", ext(72)},
      {csi + "25~", ext(86)}, {csi + "34~", ext(93)}, {"\x1b" + csi + "[A", ext(104)},
      {"\x1b" + csi + "[E", ext(108)},
  });
}

// Both extended forms use xterm's modifier numbers with a character code: 49 with 3 is Alt+1, code
// 120, and 97 with 5 is Ctrl+A, byte 0x01. An unmodified 53 gives scan code 0 and not the digit 5.
// A part after a colon doesn't alter the result, so 53:37;3u equals 53;3u.
TEST(KeyDecoderTest, TmuxKeys) {
  expectKeys({
      {ss3 + "P", ext(59)},           {csi + "1;2P", ext(84)},        {csi + "15;5~", ext(98)},
      {csi + "1~", ext(71)},          {csi + "4~", ext(79)},          {csi + "1;5H", ext(119)},
      {csi + "1;2F", ext(79)},        {csi + "1;3A", ext(152)},       {csi + "24;3~", ext(140)},
      // Extended keys: CSI 27 ; m ; code ~ and CSI code ; m u.
      {csi + "27;3;49~", ext(120)},   {csi + "27;3;53~", ext(124)},   {csi + "27;5;9~", ext(148)},
      {csi + "27;2;9~", ext(15)},     {csi + "27;5;13~", "\n"},       {csi + "27;5;97~", "\x01"},
      {csi + "27;1;53~", ext(0)},     {csi + "49;3u", ext(120)},      {csi + "53;3u", ext(124)},
      {csi + "53u", ext(0)},          {csi + "97;5u", "\x01"},        {csi + "27u", "\x1b"},
      {csi + "13;3u", ext(28)},       {csi + "127;3u", ext(14)},      {csi + "53:37;3u", ext(124)},
  });
}

TEST(KeyDecoderTest, AltWithAKeyIsItsPcAltCode) {
  // Literals are split before a hex digit because a \x escape takes in all the hex digits that
  // follow; "\x1b" "5" is two bytes, and "\x1bq" needs no split. Letter case and Ctrl make no
  // difference to the code: a and 0x01 both give 30.
  expectKeys({
      {"\x1b" "1", ext(120)}, {"\x1b" "5", ext(124)}, {"\x1b" "9", ext(128)}, {"\x1b" "0", ext(129)},
      {"\x1b=", ext(131)},    {"\x1bq", ext(16)},     {"\x1bp", ext(25)},
      {"\x1b" "a", ext(30)},  {"\x1bl", ext(38)},     {"\x1bz", ext(44)},     {"\x1bm", ext(50)},
      {"\x1bQ", ext(16)},     {"\x1bM", ext(50)},     {"\x1b;", ext(39)},
      {"\x1b\r", ext(28)},    {"\x1b\t", ext(165)},   {"\x1b\x7f", ext(14)},  {"\x1b\x01", ext(30)},
      {"\x1b\xc3\xa9", ext(0)},                       // Alt with é: no PC code
      {"\x1b\x1b" "5", ext(124)},                     // Esc Alt+5 typed ahead: one Alt+5
  });
  // ESC and a byte from 0x20 to 0x2F may begin an escape sequence (ESC SP F,
  // ESC ( B): it is Alt with that key once nothing follows in time.
  const std::string T(1, scriptTimeout);
  // Without the timeout these would still be open and give no key, failing the demand for exactly
  // one result. A shifted symbol shares its digit's code: ! gives 120 like 1, and % gives 124 like
  // 5.
  expectKeys({
      {"\x1b-" + T, ext(130)}, {"\x1b!" + T, ext(120)}, {"\x1b%" + T, ext(124)}, {"\x1b," + T, ext(51)},
      {"\x1b/" + T, ext(53)},  {"\x1b " + T, ext(57)},  {"\x1b\x1b " + T, ext(57)},
  });
}

TEST(KeyDecoderTest, PlainBytesAreKeysOfTheirOwn) {
  // NUL becomes code 0 with scan code 3, since a lone NUL is not a valid key text. It is built
  // with a count because a "\0" literal would convert to an empty string. 0x18 is a key here,
  // though inside a sequence it cancels.
  expectKeys({
      {"1", "1"}, {"5", "5"}, {"x", "x"}, {" ", " "}, {"\x03", "\x03"}, {"\r", "\r"},
      {"\x7f", "\x7f"}, {"\x18", "\x18"}, {std::string(1, '\0'), ext(3)},
  });
}

}  // namespace
}  // namespace svmenu::key_decoder_cases
