// Decisions where terminals leave a choice:
// - A lone ESC followed by a timeout is Esc; ESC ESC followed by a timeout
//   is Alt+Esc. ESC [, ESC O, ESC P, ESC ], ESC _, ESC ^ and ESC X followed
//   by a timeout are unfinished sequences, so Alt with those keys gives
//   nothing.
// - 8-bit C1 introducers stand for ESC and their 7-bit letter: 0x9B for
//   ESC [ (CSI), 0x8F for ESC O (SS3), 0x90, 0x98, 0x9D, 0x9E and 0x9F for
//   the strings, and 0x9C (ST) ends a string. Each comes in two encodings,
//   the byte itself and the UTF-8 character (C2 9B for U+009B, and so on),
//   and both are taken in either locale: a terminal set up for the other
//   character set must not have its replies cut into keys. (Nobody types
//   U+009B as text, and a lone 0x9B is no UTF-8.) ESC before one is Alt
//   with that sequence, as ESC before ESC [ is. Other C1 controls are
//   nothing.
// - Inside a CSI, an SS3, an nF sequence or after ESC [ [, a C1 introducer
//   in either encoding cuts the unit short (it gives nothing) and begins a
//   new one, as ESC does.
// - Inside a string, in a UTF-8 locale, a byte 0x9C that continues a
//   character (as in U+2713, E2 9C 93) is text; alone it is ST. In another
//   locale each byte is a character, and 0x9C is ST.
// - ESC followed by intermediate bytes (0x20-0x2F) and a final byte
//   (0x30-0x7E) is one escape sequence (ECMA-48's nF shape, ESC SP 1 for
//   one) and gives nothing. ESC and one intermediate followed by a timeout
//   is Alt with that key (Alt+Space, Alt+-).
// - ESC, a letter and then digits is Alt with the letter, then the digits,
//   unless the terminal's own strings say otherwise (ESC F 1 as F1, which
//   the key decoder matches before the bytes come here): the two cannot be
//   told apart from the bytes.
// - ESC inside a sequence cuts the sequence short (it gives nothing) and
//   begins a new one; ESC inside a string that is not ESC \ ends the string
//   the same way.
// - CAN or SUB inside a sequence or string (or right after ESC) cancels it:
//   the bytes so far and the CAN/SUB give nothing. Other control bytes, DEL
//   and non-ASCII bytes inside a CSI or SS3 break it: nothing, consumed.
// - A bad UTF-8 sequence gives nothing for its bytes; the byte that showed it
//   bad begins the next unit. A stray continuation byte or a byte that can
//   never be UTF-8 (0xC0, 0xC1, 0xF5-0xFF) is nothing.
// - Pasted text (between CSI 200 ~ and CSI 201 ~) is one unit that gives
//   nothing, whatever it holds; a stray end marker gives nothing too.
#include "ansi/unit_cutter.h"

#include "ansi/utf8_validation.h"

namespace svmenu {
namespace {

constexpr std::uint8_t bel = 0x07;
constexpr std::uint8_t can = 0x18;
constexpr std::uint8_t sub = 0x1a;
constexpr std::uint8_t esc = 0x1b;
constexpr std::uint8_t del = 0x7f;
constexpr std::uint8_t st = 0x9c;     // C1 string terminator
constexpr std::uint8_t utf8C1 = 0xc2;  // lead byte of U+0080 to U+00BF

constexpr std::string_view pasteStart = "200";  // CSI 200 ~
constexpr std::string_view pasteEnd = "\x1b[201~";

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

bool isControl(std::uint8_t byte) { return byte < 0x20 || byte == del; }

// A byte that may begin a C1 introducer: the introducer itself, or the
// lead byte of its UTF-8 form.
bool beginsIntroducer(std::uint8_t byte) { return isIntroducer(byte) || byte == utf8C1; }

InputUnit noKey() { return InputUnit{}; }

InputUnit oneByte(std::uint8_t byte, bool alt) {
  return InputUnit{InputUnit::Kind::byte, alt, std::string(1, static_cast<char>(byte)), 0};
}

}  // namespace

void UnitCutter::Bytes::append(std::uint8_t byte) {
  if (length_ < data_.size()) {
    data_[length_++] = static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

std::optional<InputUnit> UnitCutter::push(std::uint8_t byte) {
  quietTimeouts_ = 0;
  return std::visit([this, byte](auto& state) { return next(state, byte); }, state_);
}

std::optional<InputUnit> UnitCutter::timeout() {
  if (const auto* escape = std::get_if<Escape>(&state_)) {
    const bool alt = escape->alt;
    close();
    return oneByte(esc, alt);
  }
  if (const auto* intermediates = std::get_if<Intermediates>(&state_)) {
    if (intermediates->bytes.size() == 1 && quietTimeouts_ == 0) {
      // ESC and one intermediate and then nothing: Alt with that key.
      const std::uint8_t intermediate = intermediates->bytes[0];
      close();
      return oneByte(intermediate, true);
    }
  }
  if (!open()) return std::nullopt;
  const int patience = std::holds_alternative<Paste>(state_) ? pasteTimeouts : lateByteTimeouts;
  if (++quietTimeouts_ >= patience) close();
  return noKey();
}

void UnitCutter::close() {
  state_ = Idle{};
  quietTimeouts_ = 0;
}

std::optional<InputUnit> UnitCutter::next(Idle, std::uint8_t byte) { return begin(byte); }

std::optional<InputUnit> UnitCutter::begin(std::uint8_t byte) {
  close();
  if (byte == esc) {
    state_ = Escape{};
    return std::nullopt;
  }
  if (byte < 0x80) return oneByte(byte, false);
  if (byte < 0xa0) {
    if (isIntroducer(byte)) return introducer(byte, false);
    return noKey();
  }
  const int length = utf8Length(byte);
  if (length == 0) return noKey();
  state_ = Utf8Character{false, Bytes(byte), static_cast<std::size_t>(length)};
  return std::nullopt;
}

// A C1 introducer: ESC and its 7-bit letter, with an Alt prefix kept.
std::optional<InputUnit> UnitCutter::introducer(std::uint8_t c1, bool alt) {
  close();
  state_ = Escape{alt};
  return afterEscape(alt, static_cast<std::uint8_t>(c1 - 0x40));
}

std::optional<InputUnit> UnitCutter::next(Escape& state, std::uint8_t byte) { return afterEscape(state.alt, byte); }

std::optional<InputUnit> UnitCutter::afterEscape(bool alt, std::uint8_t byte) {
  switch (byte) {
    case '[': state_ = ControlSequence{alt, {}, true}; return std::nullopt;
    case 'O': state_ = SingleShift{alt, {}}; return std::nullopt;
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X': state_ = ControlString{}; return std::nullopt;
    case esc: state_ = Escape{true}; return std::nullopt;
    case can:
    case sub: close(); return noKey();
    default: break;
  }
  if (byte >= 0x20 && byte < 0x30) {
    state_ = Intermediates{Bytes(byte)};
    return std::nullopt;
  }
  if (isIntroducer(byte)) return introducer(byte, true);
  if (byte >= 0x80) {
    const int length = utf8Length(byte);
    close();
    if (length == 0) return noKey();
    state_ = Utf8Character{true, Bytes(byte), static_cast<std::size_t>(length)};
    return std::nullopt;
  }
  close();
  return oneByte(byte, true);
}

std::optional<InputUnit> UnitCutter::restartAtEscape() {
  close();
  state_ = Escape{};
  return std::nullopt;
}

std::optional<InputUnit> UnitCutter::restartAt(std::uint8_t byte) {
  close();
  return begin(byte);
}

// ESC, intermediates, then a final byte: one sequence, no key.
std::optional<InputUnit> UnitCutter::next(Intermediates& state, std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  if (beginsIntroducer(byte)) return restartAt(byte);
  if (byte >= 0x20 && byte < 0x30) {
    state.bytes.append(byte);
    return std::nullopt;
  }
  // The final byte ends it; anything else breaks it. Either way: nothing.
  close();
  return noKey();
}

std::optional<InputUnit> UnitCutter::next(ControlSequence& state, std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  if (beginsIntroducer(byte)) return restartAt(byte);
  if (isControl(byte) || byte >= 0x80) {
    close();
    return noKey();
  }
  const bool atStart = state.body.size() == 0 && !state.body.overlong();
  if (atStart && byte == '[') {
    state_ = LinuxFKey{state.alt};
    return std::nullopt;
  }
  if (atStart && byte == 'M') {
    state_ = MouseReport{};
    return std::nullopt;
  }
  // rxvt's Shift ending: CSI number $. No reply has that shape; a `$` after
  // anything else is an intermediate (CSI ? 2004 ; 1 $ y).
  if (byte == '$' && state.digitsOnly && !atStart) return finishControlSequence(state, '$');
  if (byte < 0x40) {
    if (byte < '0' || byte > '9') state.digitsOnly = false;
    state.body.append(byte);
    return std::nullopt;
  }
  return finishControlSequence(state, static_cast<char>(byte));
}

std::optional<InputUnit> UnitCutter::finishControlSequence(const ControlSequence& state, char final) {
  if (state.body.overlong()) {
    close();
    return noKey();
  }
  if (final == '~' && state.body.view() == pasteStart) {
    close();
    state_ = Paste{};
    return std::nullopt;
  }
  InputUnit unit{InputUnit::Kind::csi, state.alt, std::string(state.body.view()), final};
  close();
  return unit;
}

std::optional<InputUnit> UnitCutter::next(LinuxFKey& state, std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  if (beginsIntroducer(byte)) return restartAt(byte);
  const bool alt = state.alt;
  close();
  return InputUnit{InputUnit::Kind::linuxFKey, alt, {}, static_cast<char>(byte)};
}

std::optional<InputUnit> UnitCutter::next(SingleShift& state, std::uint8_t byte) {
  if (byte == esc) return restartAtEscape();
  if (beginsIntroducer(byte)) return restartAt(byte);
  if (byte >= 0x30 && byte < 0x40) {
    state.body.append(byte);
    return std::nullopt;
  }
  InputUnit unit = noKey();
  if (byte >= 0x40 && byte < 0x7f && !state.body.overlong()) {
    unit = InputUnit{InputUnit::Kind::ss3, state.alt, std::string(state.body.view()), static_cast<char>(byte)};
  }
  close();
  return unit;
}

std::optional<InputUnit> UnitCutter::next(ControlString& state, std::uint8_t byte) {
  if (state.afterEscape) {
    close();
    if (byte == '\\') return noKey();
    // Not ST: the string ends unfinished and this ESC begins the next unit.
    state_ = Escape{};
    return afterEscape(false, byte);
  }
  // A character of the text, in a UTF-8 locale: a 0x9C in it is no ST,
  // unless the character is U+009C itself.
  if (state.lead != 0) {
    if (continuesUtf8(state.lead, state.index, byte)) {
      if (state.lead == utf8C1 && byte == st) {
        close();
        return noKey();
      }
      if (++state.index == state.length) state.lead = 0;
      return std::nullopt;
    }
    state.lead = 0;  // a character broken: the byte is taken as it comes
  }
  if (byte == esc) {
    state.afterEscape = true;
    return std::nullopt;
  }
  if (byte == bel || byte == can || byte == sub || byte == st) {
    close();
    return noKey();
  }
  if (charset_ == Charset::utf8) {
    if (const int length = utf8Length(byte); length > 0) {
      state.lead = byte;
      state.index = 1;
      state.length = static_cast<std::uint8_t>(length);
    }
  }
  return std::nullopt;
}

std::optional<InputUnit> UnitCutter::next(Utf8Character& state, std::uint8_t byte) {
  const std::uint8_t lead = state.bytes[0];
  if (!continuesUtf8(lead, state.bytes.size(), byte)) return begin(byte);
  state.bytes.append(byte);
  if (state.bytes.size() < state.length) return std::nullopt;
  if (lead == utf8C1 && isIntroducer(byte)) return introducer(byte, state.alt);
  if (lead == utf8C1 && byte < 0xa0) {  // another C1 control, as the byte alone
    close();
    return noKey();
  }
  InputUnit unit{InputUnit::Kind::character, state.alt, std::string(state.bytes.view()), 0};
  close();
  return unit;
}

// X10 mouse report: three bytes, each at least 0x20; in UTF-8 mouse mode a
// coordinate past 95 takes two bytes. A lead byte followed by anything but a
// continuation byte was a coordinate of its own.
std::optional<InputUnit> UnitCutter::next(MouseReport& state, std::uint8_t byte) {
  if (state.leadPending) {
    state.leadPending = false;
    const bool continuation = byte >= 0x80 && byte <= 0xbf;
    if (++state.coordinates == 3) {
      close();
      if (continuation) return noKey();
      return begin(byte);
    }
    if (continuation) return std::nullopt;
  }
  if (byte == esc) return restartAtEscape();
  if (byte < 0x20) {
    close();
    return noKey();
  }
  if (byte >= 0xc2 && byte <= 0xdf) {
    state.leadPending = true;
    return std::nullopt;
  }
  if (++state.coordinates == 3) {
    close();
    return noKey();
  }
  return std::nullopt;
}

std::optional<InputUnit> UnitCutter::next(Paste& state, std::uint8_t byte) {
  if (byte == static_cast<std::uint8_t>(pasteEnd[state.endMatched])) {
    if (++state.endMatched == pasteEnd.size()) {
      close();
      return noKey();
    }
  } else {
    state.endMatched = byte == esc ? 1 : 0;
  }
  return std::nullopt;
}

}  // namespace svmenu
