#include "console/pc_keys.h"

#include <string_view>

namespace svmenu {
namespace {

struct PcCodes {
  Named key;
  PcKey plain, shifted, withCtrl, withAlt;
};

// What each named key gives on the PC (enhanced keyboard), alone and with
// Shift, Ctrl or Alt.
constexpr PcCodes pcCodes[] = {
    //  key               alone      Shift      Ctrl       Alt
    {Named::f1,        ext(59),   ext(84),   ext(94),   ext(104)},
    {Named::f2,        ext(60),   ext(85),   ext(95),   ext(105)},
    {Named::f3,        ext(61),   ext(86),   ext(96),   ext(106)},
    {Named::f4,        ext(62),   ext(87),   ext(97),   ext(107)},
    {Named::f5,        ext(63),   ext(88),   ext(98),   ext(108)},
    {Named::f6,        ext(64),   ext(89),   ext(99),   ext(109)},
    {Named::f7,        ext(65),   ext(90),   ext(100),  ext(110)},
    {Named::f8,        ext(66),   ext(91),   ext(101),  ext(111)},
    {Named::f9,        ext(67),   ext(92),   ext(102),  ext(112)},
    {Named::f10,       ext(68),   ext(93),   ext(103),  ext(113)},
    {Named::f11,       ext(133),  ext(135),  ext(137),  ext(139)},
    {Named::f12,       ext(134),  ext(136),  ext(138),  ext(140)},
    // The grey cursor and editing keys: Shift does not change them.
    {Named::up,        ext(72),   ext(72),   ext(141),  ext(152)},
    {Named::down,      ext(80),   ext(80),   ext(145),  ext(160)},
    {Named::right,     ext(77),   ext(77),   ext(116),  ext(157)},
    {Named::left,      ext(75),   ext(75),   ext(115),  ext(155)},
    {Named::home,      ext(71),   ext(71),   ext(119),  ext(151)},
    {Named::end,       ext(79),   ext(79),   ext(117),  ext(159)},
    {Named::pageUp,    ext(73),   ext(73),   ext(132),  ext(153)},
    {Named::pageDown,  ext(81),   ext(81),   ext(118),  ext(161)},
    {Named::insert,    ext(82),   ext(82),   ext(146),  ext(162)},
    {Named::del,       ext(83),   ext(83),   ext(147),  ext(163)},
    // Keypad 5 with NumLock off; Alt with a keypad digit has no code.
    {Named::centre,    ext(76),   ext(76),   ext(143),  ext(0)},
    {Named::tab,       chr('\t'), ext(15),   ext(148),  ext(165)},
    // The keypad's operator keys and Enter give their characters.
    {Named::padEnter,  chr('\r'), chr('\r'), chr('\n'), ext(166)},
    {Named::padStar,   chr('*'),  chr('*'),  ext(150),  ext(55)},
    {Named::padPlus,   chr('+'),  chr('+'),  ext(144),  ext(78)},
    {Named::padMinus,  chr('-'),  chr('-'),  ext(142),  ext(74)},
    {Named::padSlash,  chr('/'),  chr('/'),  ext(149),  ext(164)},
    {Named::padComma,  chr(','),  chr(','),  ext(0),    ext(0)},
    {Named::padEquals, chr('='),  chr('='),  ext(0),    ext(0)},
    // The main block's Enter, Esc and Backspace: their control characters,
    // Ctrl+Enter line feed and Ctrl+Backspace DEL, and Alt's codes.
    {Named::enter,     chr('\r'), chr('\r'), chr('\n'), ext(28)},
    {Named::esc,       chr('\x1b'), chr('\x1b'), chr('\x1b'), ext(1)},
    {Named::backspace, chr('\b'), chr('\b'), chr('\x7f'), ext(14)},
};

// Alt with a key of the US PC keyboard. Each row lists keys unshifted and
// shifted, and the code Alt gives with the first of them (the codes run on
// along the row).
struct KeyRow {
  std::string_view plain;
  std::string_view shifted;
  int firstAltCode;
};
constexpr KeyRow keyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 120},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
    {" ", " ", 57},
};

}  // namespace

PcKey pcKey(Named key, Modifiers modifiers) {
  for (const PcCodes& codes : pcCodes) {
    if (codes.key != key) continue;
    if (modifiers & alt) return codes.withAlt;
    if (modifiers & ctrl) return codes.withCtrl;
    if (modifiers & shift) return codes.shifted;
    return codes.plain;
  }
  return ext(0);
}

PcKey altWithCharacter(char character) {
  for (const KeyRow& row : keyRows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      const auto at = keys.find(character);
      if (at != std::string_view::npos) return ext(row.firstAltCode + static_cast<int>(at));
    }
  }
  return ext(0);
}

PcKey ctrlWithCharacter(char character) {
  if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
    return chr(static_cast<char>(character & 0x1f));
  }
  switch (character) {
    case ' ':
    case '@':
    case '2': return nulKey;
    case '[': return chr('\x1b');
    case '\\': return chr('\x1c');
    case ']': return chr('\x1d');
    case '^':
    case '6': return chr('\x1e');
    case '_':
    case '-': return chr('\x1f');
    default: return ext(0);
  }
}

std::optional<Modifiers> modifiersOf(int parameter) {
  if (parameter < 0) return Modifiers{0};
  if (parameter < 1 || parameter > 256) return std::nullopt;
  const unsigned bits = static_cast<unsigned>(parameter - 1);
  Modifiers modifiers = 0;
  if (bits & 1u) modifiers |= shift;
  if (bits & (2u | 8u | 32u)) modifiers |= alt;
  if (bits & 4u) modifiers |= ctrl;
  return modifiers;
}

std::string keyText(PcKey key) {
  if (key.character != 0) return std::string(1, key.character);
  return std::string{'\0', static_cast<char>(key.scan)};
}

}  // namespace svmenu
