// The PC keys of whole units. Decisions where terminals leave a choice:
// - Keys on the numeric keypad in application mode (SS3 p..y) are the keys
//   the PC keypad gives with NumLock off (End, Down, ...), never digits.
// - Byte 0 (Ctrl+Space, Ctrl+@) is the PC's extended key 0, 3.
// - With several modifiers the PC's order decides: Alt over Ctrl over Shift
//   (Ctrl+Shift+F1 is Ctrl+F1).
// - Sequences that are no key (focus reports, mouse reports, terminal
//   replies, anything with a private marker or an intermediate byte) give
//   nothing, and so does every sequence that is not in the table.
#include "ansi/key_sequences.h"

#include <optional>
#include <string_view>

#include "ansi/csi_parameters.h"
#include "console/pc_keys.h"

namespace svmenu {
namespace {

constexpr std::uint8_t del = 0x7f;

// ESC followed by one byte: Alt with that key. On the PC Alt wins over Ctrl,
// so Alt with a control character is Alt with its letter.
PcKey altWithByte(std::uint8_t byte) {
  switch (byte) {
    case 0x08:
    case del: return pcKey(Named::backspace, alt);
    case '\t': return pcKey(Named::tab, alt);
    case '\r': return pcKey(Named::enter, alt);
    case 0x1b: return pcKey(Named::esc, alt);  // never an index before "\\]^_"
    default: break;
  }
  if (byte == 0) return altWithCharacter('@');
  if (byte <= 0x1a) return altWithCharacter(static_cast<char>('a' + byte - 1));
  if (byte < 0x20) return altWithCharacter("\\]^_"[byte - 0x1c]);
  return altWithCharacter(static_cast<char>(byte));
}

// A key given by its character code, as xterm's modifyOtherKeys
// (CSI 27 ; m ; code ~) and the CSI code ; m u form send it (tmux's extended
// keys, kitty, foot). The printable keys only count with Alt or Ctrl: a
// sequence never gives a digit or a letter of its own.
PcKey keyWithCode(int code, Modifiers modifiers) {
  switch (code) {
    case 27: return pcKey(Named::esc, modifiers);
    case 13: return pcKey(Named::enter, modifiers);
    case 9: return pcKey(Named::tab, modifiers);
    case 8:
    case 127: return pcKey(Named::backspace, modifiers);
    default: break;
  }
  if (code < 0x20 || code >= 0x7f) return ext(0);
  const char character = static_cast<char>(code);
  if (modifiers & alt) return altWithCharacter(character);
  if (modifiers & ctrl) return ctrlWithCharacter(character);
  return ext(0);
}

// ---------------------------------------------------------------------------
// The table of sequences.

enum class Form : std::uint8_t {
  csi,           // CSI letter, modified CSI 1 ; m letter
  ss3,           // SS3 letter, modified SS3 m letter (old xterm)
  number,        // CSI n ~, modified CSI n ; m ~ or, in rxvt, CSI n $ / ^ / @
  linuxConsole,  // CSI [ letter
};

struct Sequence {
  Form form;
  int number;     // for Form::number
  char final;     // for the other forms
  Named key;
  Modifiers implied;
};

constexpr Sequence csi(char final, Named key, Modifiers implied = 0) {
  return {Form::csi, 0, final, key, implied};
}
constexpr Sequence ss3(char final, Named key, Modifiers implied = 0) {
  return {Form::ss3, 0, final, key, implied};
}
constexpr Sequence vt(int number, Named key, Modifiers implied = 0) {
  return {Form::number, number, '~', key, implied};
}
constexpr Sequence linuxFKey(char final, Named key) {
  return {Form::linuxConsole, 0, final, key, 0};
}

// Every key sequence the decoder knows. Modifiers come from xterm's parameter
// m = 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8), from rxvt's endings, from an ESC
// before the sequence (Alt), and from the `implied` column.
//
// Sequences that are deliberately no key are decided in classifyCsi: focus
// in and out (CSI I, CSI O), mouse reports (CSI < ... M/m, CSI b ; x ; y M),
// terminal replies (CSI ? ... c, CSI > ... c, CSI ? ... $ y, CSI ... t and
// every other CSI with a private marker or an intermediate byte) and
// anything not in this table. X10 mouse reports (CSI M b x y) and the paste
// markers never come here: the cutter takes them as units of their own.
constexpr Sequence sequences[] = {
    // xterm, tmux, the Linux console, rxvt, and nearly every other terminal:
    // cursor keys, Home and End as CSI letter (normal cursor mode); xterm
    // and tmux modify them as CSI 1 ; m letter. CSI E is xterm's keypad 5.
    csi('A', Named::up), csi('B', Named::down), csi('C', Named::right),
    csi('D', Named::left), csi('H', Named::home), csi('F', Named::end),
    csi('E', Named::centre),
    // xterm and tmux: F1 to F4 once modified (CSI 1 ; 2 P is Shift+F1).
    // CSI 1 ; m R is also the shape of a cursor-position report.
    csi('P', Named::f1), csi('Q', Named::f2), csi('R', Named::f3),
    csi('S', Named::f4),
    // xterm, rxvt, tmux: Shift+Tab (back tab).
    csi('Z', Named::tab, shift),
    // rxvt: Shift with the cursor keys.
    csi('a', Named::up, shift), csi('b', Named::down, shift),
    csi('c', Named::right, shift), csi('d', Named::left, shift),
    // The Linux console: keypad 5.
    csi('G', Named::centre),

    // SS3: the cursor keys in application cursor mode (xterm, tmux, rxvt),
    // F1 to F4 (xterm, tmux, and most others).
    ss3('A', Named::up), ss3('B', Named::down), ss3('C', Named::right),
    ss3('D', Named::left), ss3('H', Named::home), ss3('F', Named::end),
    ss3('E', Named::centre),
    ss3('P', Named::f1), ss3('Q', Named::f2), ss3('R', Named::f3),
    ss3('S', Named::f4),
    // rxvt: Ctrl with the cursor keys.
    ss3('a', Named::up, ctrl), ss3('b', Named::down, ctrl),
    ss3('c', Named::right, ctrl), ss3('d', Named::left, ctrl),
    // The numeric keypad in application mode (DEC VT keypad, xterm, rxvt):
    // the keys the PC keypad gives with NumLock off.
    ss3('p', Named::insert), ss3('q', Named::end), ss3('r', Named::down),
    ss3('s', Named::pageDown), ss3('t', Named::left), ss3('u', Named::centre),
    ss3('v', Named::right), ss3('w', Named::home), ss3('x', Named::up),
    ss3('y', Named::pageUp), ss3('n', Named::del), ss3('M', Named::padEnter),
    ss3('j', Named::padStar), ss3('k', Named::padPlus),
    ss3('l', Named::padComma), ss3('m', Named::padMinus),
    ss3('o', Named::padSlash), ss3('X', Named::padEquals),

    // VT220 numbers (xterm, tmux, rxvt, the Linux console): CSI n ~; xterm
    // and tmux modify them as CSI n ; m ~, rxvt with the ending instead of
    // ~: $ Shift, ^ Ctrl, @ Ctrl+Shift (CSI 5 ^ is Ctrl+PgUp).
    vt(1, Named::home), vt(2, Named::insert), vt(3, Named::del),
    vt(4, Named::end), vt(5, Named::pageUp), vt(6, Named::pageDown),
    vt(7, Named::home), vt(8, Named::end),  // rxvt's Home and End
    // rxvt's F1 to F4 (also xterm in VT220 mode).
    vt(11, Named::f1), vt(12, Named::f2), vt(13, Named::f3), vt(14, Named::f4),
    vt(15, Named::f5), vt(17, Named::f6), vt(18, Named::f7), vt(19, Named::f8),
    vt(20, Named::f9), vt(21, Named::f10), vt(23, Named::f11),
    vt(24, Named::f12),
    // rxvt and the Linux console: Shift+F3 to Shift+F10 arrive as F13 to F20
    // (Shift+F1 and Shift+F2 arrive as F11 and F12 and cannot be told apart).
    vt(25, Named::f3, shift), vt(26, Named::f4, shift),
    vt(28, Named::f5, shift), vt(29, Named::f6, shift),
    vt(31, Named::f7, shift), vt(32, Named::f8, shift),
    vt(33, Named::f9, shift), vt(34, Named::f10, shift),

    // The Linux console: F1 to F5.
    linuxFKey('A', Named::f1), linuxFKey('B', Named::f2),
    linuxFKey('C', Named::f3), linuxFKey('D', Named::f4),
    linuxFKey('E', Named::f5),
};

const Sequence* findSequence(Form form, int number, char final) {
  for (const Sequence& sequence : sequences) {
    if (sequence.form != form) continue;
    if (form == Form::number ? sequence.number == number : sequence.final == final) {
      return &sequence;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Classifying a whole CSI or SS3.

DecoderStep nothing() { return DecoderStep{DecoderStep::Kind::nothing, {}, {0, 0}}; }

DecoderStep keyStep(PcKey key) { return DecoderStep{DecoderStep::Kind::key, keyText(key), {0, 0}}; }

DecoderStep keyStep(const Sequence* sequence, Modifiers modifiers) {
  if (sequence == nullptr) return nothing();
  return keyStep(pcKey(sequence->key, modifiers | sequence->implied));
}

// CSI n ~ and rxvt's CSI n $ / ^ / @; xterm's CSI 27 ; m ; code ~.
DecoderStep numberKey(const CsiParameters& p, char final, Modifiers modifiers) {
  if (p.count == 0 || p.subParameters) return nothing();
  const int number = p.values[0];
  if (final == '~') {
    if (number == 27 && p.count == 3) {
      const auto more = modifiersOf(p.values[1]);
      if (!more || p.values[2] < 0) return nothing();
      return keyStep(keyWithCode(p.values[2], modifiers | *more));
    }
    if (p.count > 2) return nothing();
    const auto more = modifiersOf(p.value(1, -1));
    if (!more) return nothing();
    modifiers |= *more;
  } else {
    if (p.count != 1) return nothing();
    modifiers |= final == '$' ? shift : final == '^' ? ctrl : ctrl | shift;
  }
  return keyStep(findSequence(Form::number, number, '~'), modifiers);
}

// CSI code ; m u (the code may carry alternate keys as sub-parameters).
DecoderStep codeKey(const CsiParameters& p, Modifiers modifiers) {
  if (p.count == 0 || p.count > 3 || p.values[0] < 0) return nothing();
  const auto more = modifiersOf(p.value(1, -1));
  if (!more) return nothing();
  return keyStep(keyWithCode(p.values[0], modifiers | *more));
}

// CSI letter, CSI 1 ; m letter; the same for SS3, which may also carry the
// modifier alone (SS3 m letter).
DecoderStep letterKey(const CsiParameters& p, Form form, char final, Modifiers modifiers) {
  if (p.subParameters || p.count > 2) return nothing();
  int modifierParameter = -1;
  if (p.count == 2) {
    if (p.values[0] != -1 && p.values[0] != 1) return nothing();
    modifierParameter = p.values[1];
  } else if (p.count == 1) {
    if (form == Form::ss3) {
      modifierParameter = p.values[0];
    } else if (p.values[0] != -1 && p.values[0] != 1) {
      return nothing();
    }
  }
  const auto more = modifiersOf(modifierParameter);
  if (!more) return nothing();
  return keyStep(findSequence(form, 0, final), modifiers | *more);
}

// CSI row ; column R, or DEC's CSI ? row ; column ; page R.
std::optional<Position> cursorReportOf(const CsiParameters& p) {
  if (p.intermediates || p.subParameters) return std::nullopt;
  if (p.privateMarker == 0 && p.count <= 2) return Position{p.value(0, 1), p.value(1, 1)};
  if (p.privateMarker == '?' && p.count <= 3) return Position{p.value(0, 1), p.value(1, 1)};
  return std::nullopt;
}

DecoderStep classifyCsi(std::string_view body, char final, bool withAlt, bool expectReport) {
  const CsiParameters p = parseCsiParameters(body);
  if (!p.wellFormed) return nothing();
  if (final == 'R' && expectReport) {
    if (const auto at = cursorReportOf(p)) return DecoderStep{DecoderStep::Kind::cursorReport, {}, *at};
  }
  // Private markers: SGR mouse reports and replies (device attributes,
  // mode reports). Intermediates: replies and unknown sequences.
  if (p.privateMarker != 0 || p.intermediates) return nothing();
  const Modifiers modifiers = withAlt ? alt : 0;
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': return numberKey(p, final, modifiers);
    case 'u': return codeKey(p, modifiers);
    default: return letterKey(p, Form::csi, final, modifiers);
  }
}

DecoderStep classifySs3(std::string_view body, char final, bool withAlt) {
  const CsiParameters p = parseCsiParameters(body);
  if (!p.wellFormed || p.privateMarker != 0 || p.intermediates) return nothing();
  return letterKey(p, Form::ss3, final, withAlt ? alt : 0);
}

}  // namespace

DecoderStep classifyUnit(const InputUnit& unit, bool expectReport) {
  switch (unit.kind) {
    case InputUnit::Kind::byte: {
      const auto byte = static_cast<std::uint8_t>(unit.bytes[0]);
      if (unit.alt) return keyStep(altWithByte(byte));
      // Byte 0 is what terminals send for Ctrl+Space and Ctrl+@.
      return keyStep(byte == 0 ? nulKey : chr(static_cast<char>(byte)));
    }
    case InputUnit::Kind::character:
      // Alt with a character the US PC keyboard has no key for: no code.
      if (unit.alt) return keyStep(ext(0));
      return DecoderStep{DecoderStep::Kind::key, unit.bytes, {0, 0}};
    case InputUnit::Kind::csi: return classifyCsi(unit.bytes, unit.final, unit.alt, expectReport);
    case InputUnit::Kind::ss3: return classifySs3(unit.bytes, unit.final, unit.alt);
    case InputUnit::Kind::linuxFKey:
      return keyStep(findSequence(Form::linuxConsole, 0, unit.final), unit.alt ? alt : 0);
    case InputUnit::Kind::noKey: break;
  }
  return nothing();
}

}  // namespace svmenu
