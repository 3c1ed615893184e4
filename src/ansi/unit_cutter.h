#pragma once
// Cuts the bytes a terminal sends into whole units, one byte at a time:
//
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
//   ESC SP..  / final                  ECMA-48's nF escape sequences.
//   CSI 200 ~ ... CSI 201 ~            a bracketed paste.
//   ESC byte                           Alt with that key.
//   ESC ESC ...                        Alt with the key of the sequence that
//                                      follows (rxvt's Alt+cursor keys). More
//                                      ESCs in a row are still one Alt.
//   UTF-8 lead + continuations         one character.
//   any other byte                     itself.
//
// The cutter only says where a unit ends and what it is made of; which key
// a unit gives is key_sequences.h's to say. So no byte of a sequence is ever
// a key of its own: a sequence, whole or broken, is one unit.
//
// Time: while a unit is open the terminal waits a short while for the next
// byte and calls timeout() when none comes. A lone ESC is then the Esc key
// and ESC with one intermediate byte Alt with that key; a longer unit that a
// timeout cuts short is no key but stays open for lateByteTimeouts timeouts
// in a row, so that the rest of a sequence a slow link delayed still
// finishes it and never arrives as loose keys. A bracketed paste stays open
// over gaps too, up to pasteTimeouts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace svmenu {

// Timeouts in a row after which a cut-short unit is given up (about 300 ms).
inline constexpr int lateByteTimeouts = 10;

// Timeouts in a row after which an unfinished paste is taken as ended
// (about 3 s without a byte: a paste whose end marker was lost).
inline constexpr int pasteTimeouts = 100;

// The character set of the locale. The C1 introducers CSI and SS3 (and DCS,
// SOS, OSC, PM, APC and ST) of 8-bit terminals are taken in both their
// encodings whatever it is, as the bytes 0x9B, 0x8F, ... and as the UTF-8
// characters U+009B, U+008F, ...; it decides only how the text of a string
// is read, so that a 0x9C in it is known for ST or for part of a character.
enum class Charset { utf8, eightBit };

// One whole unit of input.
struct InputUnit {
  enum class Kind : std::uint8_t {
    byte,       // one byte, `bytes`; with `alt`, ESC and that byte
    character,  // one UTF-8 character of two to four bytes, `bytes`
    csi,        // a control sequence: `bytes` between CSI and `final`
    ss3,        // SS3: `bytes` between SS3 and `final`
    linuxFKey,  // ESC [ [ and `final` (the Linux console's F1 to F5)
    noKey,      // whole, and no key whatever it holds: a string, a mouse
                // report, a paste, an nF sequence, a sequence broken,
                // cancelled, cut short or too long, a stray byte
  };
  Kind kind = Kind::noKey;
  bool alt = false;  // an ESC came before it
  std::string bytes;
  char final = 0;
};

class UnitCutter {
public:
  explicit UnitCutter(Charset charset = Charset::utf8) : charset_(charset) {}

  // The unit that `byte` ends, or nothing while the unit stays open. A byte
  // that breaks the open unit may end it and begin the next one, so a unit
  // can also end without a result of its own.
  std::optional<InputUnit> push(std::uint8_t byte);
  // No byte came in time: what the open unit gives now, if anything.
  std::optional<InputUnit> timeout();
  // Drops the open unit; the character set stays.
  void reset() { close(); }
  // True while a unit has begun and not ended.
  bool open() const { return !std::holds_alternative<Idle>(state_); }

private:
  // The bytes of a unit after its introducer, up to a fixed number: CSI and
  // SS3 longer than that are read to their end and are no key. Strings and
  // pastes are not stored at all, so they may be of any length.
  class Bytes {
  public:
    static constexpr std::size_t capacity = 32;
    Bytes() = default;
    explicit Bytes(std::uint8_t first) { append(first); }
    void append(std::uint8_t byte);
    std::size_t size() const { return length_; }
    bool overlong() const { return overlong_; }
    std::uint8_t operator[](std::size_t index) const { return static_cast<std::uint8_t>(data_[index]); }
    std::string_view view() const { return {data_.data(), length_}; }

  private:
    std::array<char, capacity> data_{};
    std::size_t length_ = 0;
    bool overlong_ = false;  // more bytes came than it holds
  };

  // One state for each kind of open unit, holding only what that unit needs.
  struct Idle {};
  struct Escape {  // ESC seen
    bool alt = false;  // after another ESC
  };
  struct Intermediates {  // ESC and intermediate bytes (nF)
    Bytes bytes;
  };
  struct ControlSequence {  // ESC [ and parameter or intermediate bytes
    bool alt = false;
    Bytes body;
    bool digitsOnly = true;  // the body so far is digits
  };
  struct LinuxFKey {  // ESC [ [
    bool alt = false;
  };
  struct SingleShift {  // ESC O and parameter bytes
    bool alt = false;
    Bytes body;
  };
  struct ControlString {  // DCS, OSC, APC, PM or SOS body
    bool afterEscape = false;  // ST if a backslash follows
    // In a UTF-8 locale, the character of the text under way: its lead
    // byte (0 when none is), the index of its next byte, and its length.
    std::uint8_t lead = 0;
    std::uint8_t index = 0;
    std::uint8_t length = 0;
  };
  struct Utf8Character {  // a lead byte and some of its continuation bytes
    bool alt = false;
    Bytes bytes;
    std::size_t length = 0;  // of the whole character
  };
  struct MouseReport {  // ESC [ M and some of its coordinates
    int coordinates = 0;
    bool leadPending = false;  // a coordinate's first byte of two came
  };
  struct Paste {  // between the bracketed-paste markers
    std::size_t endMatched = 0;  // bytes of the end marker matched
  };
  using State = std::variant<Idle, Escape, Intermediates, ControlSequence, LinuxFKey, SingleShift, ControlString,
                             Utf8Character, MouseReport, Paste>;

  std::optional<InputUnit> next(Idle, std::uint8_t byte);
  std::optional<InputUnit> next(Escape& state, std::uint8_t byte);
  std::optional<InputUnit> next(Intermediates& state, std::uint8_t byte);
  std::optional<InputUnit> next(ControlSequence& state, std::uint8_t byte);
  std::optional<InputUnit> next(LinuxFKey& state, std::uint8_t byte);
  std::optional<InputUnit> next(SingleShift& state, std::uint8_t byte);
  std::optional<InputUnit> next(ControlString& state, std::uint8_t byte);
  std::optional<InputUnit> next(Utf8Character& state, std::uint8_t byte);
  std::optional<InputUnit> next(MouseReport& state, std::uint8_t byte);
  std::optional<InputUnit> next(Paste& state, std::uint8_t byte);

  std::optional<InputUnit> begin(std::uint8_t byte);
  std::optional<InputUnit> afterEscape(bool alt, std::uint8_t byte);
  std::optional<InputUnit> introducer(std::uint8_t c1, bool alt);
  std::optional<InputUnit> finishControlSequence(const ControlSequence& state, char final);
  std::optional<InputUnit> restartAtEscape();
  std::optional<InputUnit> restartAt(std::uint8_t byte);
  void close();

  Charset charset_;
  State state_;
  int quietTimeouts_ = 0;  // timeouts in a row since the open unit's last byte
};

}  // namespace svmenu
