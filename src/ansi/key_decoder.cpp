// The terminal key decoder: units first, then keys.
//
// Units, as the bytes arrive:
//   ESC [ params intermediates final   CSI: parameter bytes 0x30-0x3F, then
//                                      intermediates 0x20-0x2F, then a final
//                                      byte 0x40-0x7E. Two traps are taken
//                                      care of while cutting: rxvt ends
//                                      Shift-modified keys with `$` (an
//                                      intermediate to ECMA-48), and the
//                                      Linux console sends ESC [ [ A for F1.
//   ESC [ M b x y                      an X10 mouse report: three more bytes
//                                      (two each in UTF-8 mouse mode).
//   ESC O params final                 SS3; old terminals put a modifier
//                                      parameter in it (ESC O 2 P).
//   ESC P / ] / _ / ^ / X ... BEL|ST   DCS, OSC, APC, PM, SOS strings.
//   ESC byte                           Alt with that key.
//   ESC ESC ...                        Alt with the key of the sequence that
//                                      follows (rxvt's Alt+cursor keys). More
//                                      ESCs in a row are still one Alt.
//   UTF-8 lead + continuations         one character.
//   any other byte                     itself.
//
// Decisions where terminals leave a choice:
// - A lone ESC followed by a timeout is Esc (27); ESC ESC followed by a
//   timeout is Alt+Esc (0, 1). ESC [, ESC O, ESC P, ESC ], ESC _, ESC ^ and
//   ESC X followed by a timeout are unfinished sequences, so Alt with those
//   keys gives nothing.
// - 8-bit C1 introducers stand for ESC and their 7-bit letter: 0x9B for
//   ESC [ (CSI), 0x8F for ESC O (SS3), 0x90, 0x98, 0x9D, 0x9E and 0x9F for
//   the strings, and 0x9C (ST) ends a string. In a UTF-8 locale they are the
//   characters U+009B and so on (nobody types those as text) and a byte
//   0x9B alone is a stray continuation byte, nothing; in any other locale
//   they are the bytes themselves. Other C1 controls are nothing.
// - ESC followed by intermediate bytes (0x20-0x2F) and a final byte
//   (0x30-0x7E) is one escape sequence (ECMA-48's nF shape, ESC SP 1 for
//   one) and gives nothing. ESC and one intermediate followed by a timeout
//   is Alt with that key (Alt+Space, Alt+-).
// - ESC, a letter and then digits is Alt with the letter, then the digits,
//   unless the terminal's own strings say otherwise (ESC F 1 as F1): the
//   two cannot be told apart from the bytes.
// - ESC inside a sequence cuts the sequence short (it gives nothing) and
//   begins a new one; ESC inside a string that is not ESC \ ends the string
//   the same way.
// - CAN or SUB inside a sequence or string (or right after ESC) cancels it:
//   the bytes so far and the CAN/SUB give nothing. Other control bytes, DEL
//   and non-ASCII bytes inside a CSI or SS3 break it: nothing, consumed.
// - A CSI or SS3 longer than unitCapacity bytes is read to its end and is
//   nothing; strings are not stored at all, so they may be of any length.
// - A bad UTF-8 sequence gives nothing for its bytes; the byte that showed it
//   bad begins the next unit. A stray continuation byte or a byte that can
//   never be UTF-8 (0xC0, 0xC1, 0xF5-0xFF) is nothing.
// - Keys on the numeric keypad in application mode (SS3 p..y) are the keys
//   the PC keypad gives with NumLock off (End, Down, ...), never digits.
// - Byte 0 (Ctrl+Space, Ctrl+@) is the PC's extended key 0, 3.
// - With several modifiers the PC's order decides: Alt over Ctrl over Shift
//   (Ctrl+Shift+F1 is Ctrl+F1).
// - Pasted text (between CSI 200 ~ and CSI 201 ~) is one unit that gives
//   nothing, whatever it holds; a stray end marker gives nothing too.
#include "ansi/key_decoder.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "console/pc_keys.h"

namespace svmenu {
namespace {

constexpr std::uint8_t bel = 0x07;
constexpr std::uint8_t can = 0x18;
constexpr std::uint8_t sub = 0x1a;
constexpr std::uint8_t esc = 0x1b;
constexpr std::uint8_t del = 0x7f;
constexpr std::uint8_t st = 0x9c;     // C1 string terminator
constexpr std::uint8_t utf8C1 = 0xc2;  // lead byte of U+0080 to U+00BF

// A C1 control that opens a sequence or a string: 0x9B CSI, 0x8F SS3, 0x90
// DCS, 0x98 SOS, 0x9D OSC, 0x9E PM, 0x9F APC. Each is ESC and the byte 0x40
// lower.
bool isIntroducer(std::uint8_t byte) {
  switch (byte) {
    case 0x8f:
    case 0x90:
    case 0x98:
    case 0x9b:
    case 0x9d:
    case 0x9e:
    case 0x9f: return true;
    default: return false;
  }
}

// Bytes a cursor-position report could be: CSI, parameters, R.
bool reportShaped(std::string_view bytes) {
  if (bytes.starts_with("\x1b[")) {
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xc2\x9b")) {
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\x9b")) {
    bytes.remove_prefix(1);
  } else {
    return false;
  }
  if (!bytes.ends_with('R')) return false;
  bytes.remove_suffix(1);
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';' || c == '?'; });
}


// Alt with a key of the US PC keyboard: 0 and the code of that key; Shift
// makes no difference. Each row lists keys unshifted and shifted, and the
// code Alt gives with the first of them (the codes run on along the row).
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

PcKey altWithCharacter(char character) {
  for (const KeyRow& row : keyRows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      const auto at = keys.find(character);
      if (at != std::string_view::npos) return ext(row.firstAltCode + static_cast<int>(at));
    }
  }
  return ext(0);
}

// ESC followed by one byte: Alt with that key. On the PC Alt wins over Ctrl,
// so Alt with a control character is Alt with its letter.
PcKey altWithByte(std::uint8_t byte) {
  switch (byte) {
    case 0x08:
    case del: return ext(14);   // Alt+Backspace
    case '\t': return ext(165);  // Alt+Tab
    case '\r': return ext(28);   // Alt+Enter
    case 0x1b: return ext(1);    // Alt+Esc: never an index before "\\]^_"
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
  const bool withAlt = modifiers & alt;
  const bool withCtrl = modifiers & ctrl;
  switch (code) {
    case 27: return withAlt ? ext(1) : chr('\x1b');
    case 13: return withAlt ? ext(28) : withCtrl ? chr('\n') : chr('\r');
    case 9: return pcKey(Named::tab, modifiers);
    case 8:
    case 127: return withAlt ? ext(14) : withCtrl ? chr('\x7f') : chr('\b');
    default: break;
  }
  if (code < 0x20 || code >= 0x7f) return ext(0);
  const char character = static_cast<char>(code);
  if (withAlt) return altWithCharacter(character);
  if (!withCtrl) return ext(0);
  if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
    return chr(static_cast<char>(character & 0x1f));
  }
  switch (character) {
    case ' ':
    case '@':
    case '2': return ext(3);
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
// in and out (CSI I, CSI O), mouse reports (CSI M b x y, CSI < ... M/m,
// CSI b ; x ; y M), terminal replies (CSI ? ... c, CSI > ... c,
// CSI ? ... $ y, CSI ... t and every other CSI with a private marker or an
// intermediate byte), the paste markers and anything not in this table.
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

constexpr int largestParameter = 99999;

struct Parameters {
  bool wellFormed = true;
  char privateMarker = 0;
  std::array<int, 4> values{-1, -1, -1, -1};  // -1: left empty
  int count = 0;
  bool subParameters = false;
  bool intermediates = false;

  int value(int index, int fallback) const {
    return index < count && values[index] >= 0 ? values[index] : fallback;
  }
};

Parameters parseParameters(std::string_view body) {
  Parameters p;
  std::size_t i = 0;
  if (i < body.size() && body[i] >= '<' && body[i] <= '?') p.privateMarker = body[i++];
  const std::size_t first = i;
  int current = -1;
  bool inSubParameter = false;
  const auto store = [&p](int value) {
    if (p.count == static_cast<int>(p.values.size())) {
      p.wellFormed = false;
      return;
    }
    p.values[static_cast<std::size_t>(p.count++)] = value;
  };
  for (; i < body.size() && body[i] >= 0x30; ++i) {
    const char c = body[i];
    if (c >= '0' && c <= '9') {
      if (!inSubParameter) current = std::min((current < 0 ? 0 : current * 10) + (c - '0'), largestParameter);
    } else if (c == ';') {
      store(current);
      current = -1;
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;
      p.subParameters = true;
    } else {
      p.wellFormed = false;  // a private marker after the start
    }
  }
  if (i > first) store(current);
  for (; i < body.size(); ++i) {
    if (body[i] >= 0x30) p.wellFormed = false;  // a parameter after an intermediate
    p.intermediates = true;
  }
  return p;
}

DecoderStep nothing() { return DecoderStep{DecoderStep::Kind::nothing, {}, {0, 0}}; }

DecoderStep keyStep(PcKey key) { return DecoderStep{DecoderStep::Kind::key, keyText(key), {0, 0}}; }

DecoderStep keyStep(const Sequence* sequence, Modifiers modifiers) {
  if (sequence == nullptr) return nothing();
  return keyStep(pcKey(sequence->key, modifiers | sequence->implied));
}

// CSI n ~ and rxvt's CSI n $ / ^ / @; xterm's CSI 27 ; m ; code ~.
DecoderStep numberKey(const Parameters& p, char final, Modifiers modifiers) {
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
DecoderStep codeKey(const Parameters& p, Modifiers modifiers) {
  if (p.count == 0 || p.count > 3 || p.values[0] < 0) return nothing();
  const auto more = modifiersOf(p.value(1, -1));
  if (!more) return nothing();
  return keyStep(keyWithCode(p.values[0], modifiers | *more));
}

// CSI letter, CSI 1 ; m letter; the same for SS3, which may also carry the
// modifier alone (SS3 m letter).
DecoderStep letterKey(const Parameters& p, Form form, char final, Modifiers modifiers) {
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
std::optional<Position> cursorReportOf(const Parameters& p) {
  if (p.intermediates || p.subParameters) return std::nullopt;
  if (p.privateMarker == 0 && p.count <= 2) return Position{p.value(0, 1), p.value(1, 1)};
  if (p.privateMarker == '?' && p.count <= 3) return Position{p.value(0, 1), p.value(1, 1)};
  return std::nullopt;
}

DecoderStep classifyCsi(std::string_view body, char final, bool withAlt, bool expectReport) {
  const Parameters p = parseParameters(body);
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
  const Parameters p = parseParameters(body);
  if (!p.wellFormed || p.privateMarker != 0 || p.intermediates) return nothing();
  return letterKey(p, Form::ss3, final, withAlt ? alt : 0);
}

// ---------------------------------------------------------------------------
// UTF-8.

int utf8Length(std::uint8_t lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// Whether `byte` may stand at `index` (1 to 3) after `lead`: the second byte
// rules out overlong forms, surrogates and code points past U+10FFFF.
bool continues(std::uint8_t lead, std::size_t index, std::uint8_t byte) {
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xbf;
  if (index == 1) {
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  }
  return byte >= low && byte <= high;
}

bool isControl(std::uint8_t byte) { return byte < 0x20 || byte == del; }

constexpr std::string_view pasteEnd = "\x1b[201~";

}  // namespace

// ---------------------------------------------------------------------------
// The terminal's own strings. While no unit is open, a byte that begins one of
// them is held, and so are the bytes after it while they still may be one.
// A whole string gives its key (the longest, when one begins another); held
// bytes that turn out to be none are given to the units as they came, the
// first of them without the table.

DecoderSteps KeyDecoder::push(std::uint8_t byte) {
  DecoderSteps out;
  silentTimeouts_ = 0;
  feed(byte, out);
  return out;
}

DecoderSteps KeyDecoder::timeout() {
  DecoderSteps out;
  // The time is up for every held byte: what they settle into may hold
  // again, or open a unit, and is settled in turn.
  while (!held_.empty()) settle(std::exchange(held_, {}), out);
  if (mode_ != Mode::idle) collect(timeoutUnit(), out);
  return out;
}

void KeyDecoder::reset() {
  held_.clear();
  close();
}

void KeyDecoder::collect(DecoderStep step, DecoderSteps& out) {
  if (step.kind != DecoderStep::Kind::incomplete) out.push_back(std::move(step));
}

void KeyDecoder::feed(std::uint8_t byte, DecoderSteps& out) {
  const bool tableIdle = terminalKeys_ && !terminalKeys_->empty() && mode_ == Mode::idle;
  if (held_.empty()) {
    const char first = static_cast<char>(byte);
    if (tableIdle && terminalKeys_->match(std::string_view(&first, 1)) != KeyTable::Match::none) {
      held_.push_back(first);
      return;
    }
    collect(pushUnit(byte), out);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  switch (terminalKeys_->match(held_)) {
    case KeyTable::Match::prefix:
    case KeyTable::Match::wholeAndPrefix: return;
    case KeyTable::Match::whole: settle(std::exchange(held_, {}), out); return;
    case KeyTable::Match::none: break;
  }
  held_.pop_back();
  settle(std::exchange(held_, {}), out);
  feed(byte, out);
}

// Held bytes that are to be decided now: the longest string of the table
// that they begin with gives its key, and the bytes after it are fed again;
// without one, the first byte goes to the units on its own.
void KeyDecoder::settle(std::string_view held, DecoderSteps& out) {
  for (std::size_t length = held.size(); length >= 2; --length) {
    const std::string_view candidate = held.substr(0, length);
    const KeyTable::Match match = terminalKeys_->match(candidate);
    if (match != KeyTable::Match::whole && match != KeyTable::Match::wholeAndPrefix) continue;
    if (expectReport_ && reportShaped(candidate)) break;  // the report awaited, not a key
    const std::string key = terminalKeys_->keyOf(candidate);
    out.push_back(key.empty() ? nothing() : DecoderStep{DecoderStep::Kind::key, key, {0, 0}});
    for (const char rest : held.substr(length)) feed(static_cast<std::uint8_t>(rest), out);
    return;
  }
  collect(pushUnit(static_cast<std::uint8_t>(held[0])), out);
  for (const char rest : held.substr(1)) feed(static_cast<std::uint8_t>(rest), out);
}

// ---------------------------------------------------------------------------
// Cutting units.

DecoderStep KeyDecoder::pushUnit(std::uint8_t byte) {
  switch (mode_) {
    case Mode::idle: return begin(byte);
    case Mode::escape: return afterEscape(byte);
    case Mode::nF: return inNf(byte);
    case Mode::csi: return inCsi(byte);
    case Mode::linuxFKey: return inLinuxFKey(byte);
    case Mode::ss3: return inSs3(byte);
    case Mode::string: return inString(byte);
    case Mode::stringEscape: return inStringEscape(byte);
    case Mode::stringC1: return inStringC1(byte);
    case Mode::utf8: return inUtf8(byte);
    case Mode::mouse: return inMouse(byte);
    case Mode::paste: return inPaste(byte);
  }
  return nothing();
}

DecoderStep KeyDecoder::timeoutUnit() {
  switch (mode_) {
    case Mode::idle: return nothing();
    case Mode::escape: {
      const bool withAlt = alt_;
      close();
      return keyStep(withAlt ? ext(1) : chr('\x1b'));
    }
    case Mode::nF:
      if (length_ == 1 && silentTimeouts_ == 0) {
        // ESC and one intermediate and then nothing: Alt with that key.
        const auto intermediate = static_cast<std::uint8_t>(unit_[0]);
        close();
        return keyStep(altWithByte(intermediate));
      }
      if (++silentTimeouts_ >= lateByteTimeouts) close();
      return nothing();
    case Mode::paste:
      if (++silentTimeouts_ >= pasteTimeouts) close();
      return nothing();
    default:
      if (++silentTimeouts_ >= lateByteTimeouts) close();
      return nothing();
  }
}

DecoderStep KeyDecoder::begin(std::uint8_t byte) {
  close();
  if (byte == esc) {
    mode_ = Mode::escape;
    return {};
  }
  if (byte == 0) return keyStep(ext(3));
  if (byte < 0x80) return keyStep(chr(static_cast<char>(byte)));
  if (charset_ == Charset::eightBit && byte < 0xa0) return isIntroducer(byte) ? introducer(byte) : nothing();
  count_ = utf8Length(byte);
  if (count_ == 0) return nothing();
  mode_ = Mode::utf8;
  append(byte);
  return {};
}

// A C1 introducer: ESC and its 7-bit letter, with an Alt prefix kept.
DecoderStep KeyDecoder::introducer(std::uint8_t c1) {
  const bool withAlt = alt_;
  close();
  mode_ = Mode::escape;
  alt_ = withAlt;
  return afterEscape(static_cast<std::uint8_t>(c1 - 0x40));
}

DecoderStep KeyDecoder::afterEscape(std::uint8_t byte) {
  switch (byte) {
    case '[': mode_ = Mode::csi; return {};
    case 'O': mode_ = Mode::ss3; return {};
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X': mode_ = Mode::string; return {};
    case esc: alt_ = true; return {};
    case can:
    case sub: close(); return nothing();
    default: break;
  }
  if (byte >= 0x20 && byte < 0x30) {
    mode_ = Mode::nF;
    append(byte);
    return {};
  }
  if (byte >= 0x80) {
    const int length = utf8Length(byte);
    close();
    if (length == 0) return nothing();
    mode_ = Mode::utf8;
    alt_ = true;
    count_ = length;
    append(byte);
    return {};
  }
  close();
  return keyStep(altWithByte(byte));
}

// ESC, intermediates, then a final byte: one sequence, no key.
DecoderStep KeyDecoder::inNf(std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  if (byte >= 0x20 && byte < 0x30) {
    append(byte);
    return {};
  }
  // The final byte ends it; anything else breaks it. Either way: nothing.
  close();
  return nothing();
}

DecoderStep KeyDecoder::restartAtEscape() {
  close();
  mode_ = Mode::escape;
  return {};
}

DecoderStep KeyDecoder::inCsi(std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  if (isControl(byte) || byte >= 0x80) {
    close();
    return nothing();
  }
  if (length_ == 0 && !overlong_) {
    if (byte == '[') {
      mode_ = Mode::linuxFKey;
      return {};
    }
    if (byte == 'M') {
      mode_ = Mode::mouse;
      return {};
    }
  }
  // rxvt's Shift ending: CSI number $. No reply has that shape; a `$` after
  // anything else is an intermediate (CSI ? 2004 ; 1 $ y).
  if (byte == '$' && digitsOnly_ && (length_ > 0 || overlong_)) return finishCsi('$');
  if (byte < 0x40) {
    if (byte < '0' || byte > '9') digitsOnly_ = false;
    append(byte);
    return {};
  }
  return finishCsi(static_cast<char>(byte));
}

DecoderStep KeyDecoder::finishCsi(char final) {
  const std::string_view body(unit_.data(), length_);
  if (!overlong_ && final == '~' && body == "200") {
    close();
    mode_ = Mode::paste;
    return {};
  }
  const DecoderStep step = overlong_ ? nothing() : classifyCsi(body, final, alt_, expectReport_);
  close();
  return step;
}

DecoderStep KeyDecoder::inLinuxFKey(std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  const bool withAlt = alt_;
  close();
  return keyStep(findSequence(Form::linuxConsole, 0, static_cast<char>(byte)), withAlt ? alt : 0);
}

DecoderStep KeyDecoder::inSs3(std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  if (byte >= 0x30 && byte < 0x40) {
    append(byte);
    return {};
  }
  DecoderStep step = nothing();
  if (byte >= 0x40 && byte < 0x7f && !overlong_) {
    step = classifySs3(std::string_view(unit_.data(), length_), static_cast<char>(byte), alt_);
  }
  close();
  return step;
}

DecoderStep KeyDecoder::inString(std::uint8_t byte) {
  if (byte == esc) {
    mode_ = Mode::stringEscape;
    return {};
  }
  if (byte == bel || byte == can || byte == sub || (charset_ == Charset::eightBit && byte == st)) {
    close();
    return nothing();
  }
  if (charset_ == Charset::utf8 && byte == utf8C1) mode_ = Mode::stringC1;
  return {};
}

DecoderStep KeyDecoder::inStringC1(std::uint8_t byte) {
  mode_ = Mode::string;
  if (byte == st) {
    close();
    return nothing();
  }
  return inString(byte);
}

DecoderStep KeyDecoder::inStringEscape(std::uint8_t byte) {
  close();
  if (byte == '\\') return nothing();
  // Not ST: the string ends unfinished and this ESC begins the next unit.
  mode_ = Mode::escape;
  return afterEscape(byte);
}

DecoderStep KeyDecoder::inUtf8(std::uint8_t byte) {
  const auto lead = static_cast<std::uint8_t>(unit_[0]);
  if (!continues(lead, length_, byte)) return begin(byte);
  append(byte);
  if (length_ < static_cast<std::size_t>(count_)) return {};
  if (charset_ == Charset::utf8 && lead == utf8C1 && isIntroducer(byte)) return introducer(byte);
  const DecoderStep step = alt_ ? keyStep(ext(0))
                                : DecoderStep{DecoderStep::Kind::key, std::string(unit_.data(), length_), {0, 0}};
  close();
  return step;
}

// X10 mouse report: three bytes, each at least 0x20; in UTF-8 mouse mode a
// coordinate past 95 takes two bytes. A lead byte followed by anything but a
// continuation byte was a coordinate of its own.
DecoderStep KeyDecoder::inMouse(std::uint8_t byte) {
  if (leadPending_) {
    leadPending_ = false;
    const bool continuation = byte >= 0x80 && byte <= 0xbf;
    if (++count_ == 3) {
      close();
      return continuation ? nothing() : begin(byte);
    }
    if (continuation) return {};
  }
  if (byte == esc) return restartAtEscape();
  if (byte < 0x20) {
    close();
    return nothing();
  }
  if (byte >= 0xc2 && byte <= 0xdf) {
    leadPending_ = true;
    return {};
  }
  if (++count_ == 3) {
    close();
    return nothing();
  }
  return {};
}

DecoderStep KeyDecoder::inPaste(std::uint8_t byte) {
  if (byte == static_cast<std::uint8_t>(pasteEnd[pasteMatched_])) {
    if (++pasteMatched_ == pasteEnd.size()) {
      close();
      return nothing();
    }
  } else {
    pasteMatched_ = byte == esc ? 1 : 0;
  }
  return {};
}

void KeyDecoder::append(std::uint8_t byte) {
  if (length_ < unit_.size()) {
    unit_[length_++] = static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

void KeyDecoder::close() {
  mode_ = Mode::idle;
  alt_ = false;
  length_ = 0;
  overlong_ = false;
  digitsOnly_ = true;
  count_ = 0;
  leadPending_ = false;
  pasteMatched_ = 0;
  silentTimeouts_ = 0;
}

}  // namespace svmenu
