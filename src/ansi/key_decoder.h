#pragma once
// Turns the bytes a terminal sends into the console's keys.
//
// The decoder is pure: bytes and the passing of time go in, steps come out.
// The terminal reads standard input one byte at a time and pushes each byte,
// so it never takes more bytes than the next key needs.
//
// Input is cut into whole units first (an escape sequence, a control string,
// a UTF-8 character, a single byte), and only a whole unit is classified: no
// byte of a sequence is ever a key of its own. How each unit is classified,
// and the table of sequences, is in key_decoder.cpp.
//
// Beside its own table of sequences the decoder may be given the terminal's
// own key strings (key_table.h, read from terminfo at the start). A string of
// that table gives the key it names, or nothing, however it is shaped; bytes
// that begin one wait for the rest as a lone ESC does, and when the rest does
// not come they are what they would have been without the table.
//
// Time: after every step, while midUnit() is true, the terminal waits at most
// escapeTimeout for the next byte and calls timeout() when none comes, again
// and again until midUnit() is false. A lone ESC then becomes the Esc key.
// A longer unit that a timeout cuts short gives `nothing` but stays open for
// a little while (lateByteTimeouts timeouts in a row), so the rest of a
// sequence that a slow link delayed still finishes it and never arrives as
// loose keys. A bracketed paste stays open over gaps too, up to pasteTimeouts.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ansi/key_table.h"
#include "console/screen.h"

namespace svmenu {

// How long the rest of an escape sequence may take before a lone Esc is Esc.
inline constexpr std::chrono::milliseconds escapeTimeout{30};

// Timeouts in a row after which a cut-short unit is given up (about 300 ms).
inline constexpr int lateByteTimeouts = 10;

// Timeouts in a row after which an unfinished paste is taken as ended
// (about 3 s without a byte: a paste whose end marker was lost).
inline constexpr int pasteTimeouts = 100;

struct DecoderStep {
  enum class Kind {
    incomplete,    // a unit has begun (only inside the decoder: push() and
                   // timeout() hand on whole results)
    nothing,       // a whole unit that is no key (pasted text, an unknown
                   // sequence, a report nobody asked for)
    key,           // `key` holds one key text
    cursorReport,  // `report` holds an awaited cursor-position report
  };
  Kind kind = Kind::incomplete;
  // One character for an ordinary key (a UTF-8 character gives its bytes);
  // for an extended key two: code 0, then the PC scan code (0 if none).
  std::string key;
  Position report{0, 0};
};

// The results of one push() or timeout(), oldest first: none while a unit is
// still open, usually one, more when bytes held for a string of the
// terminal's own turn out to be keys of their own. Never `incomplete`.
using DecoderSteps = std::vector<DecoderStep>;

// The character set of the locale: it decides how the C1 introducers CSI and
// SS3 (and DCS, SOS, OSC, PM, APC and ST) of 8-bit terminals arrive. In
// UTF-8 they are the characters U+009B, U+008F, ...; in any other character
// set the single bytes 0x9B, 0x8F, ...
enum class Charset { utf8, eightBit };

class KeyDecoder {
public:
  KeyDecoder() = default;
  explicit KeyDecoder(std::shared_ptr<const KeyTable> terminalKeys, Charset charset = Charset::utf8)
      : terminalKeys_(std::move(terminalKeys)), charset_(charset) {}

  DecoderSteps push(std::uint8_t byte);
  // No byte came within escapeTimeout of the last one.
  DecoderSteps timeout();
  // Drops whatever unit is open; the table, the character set and whether a
  // report is expected stay.
  void reset();
  // While true, a `CSI row ; column R` is a cursor-position report; otherwise
  // it is the modified F3 key that has the same shape.
  void expectCursorReport(bool expected) { expectReport_ = expected; }
  // True while a unit is incomplete (a timeout() is due if no byte comes).
  bool midUnit() const { return !held_.empty() || mode_ != Mode::idle; }

private:
  enum class Mode : std::uint8_t {
    idle,
    escape,        // ESC seen (or a run of them: Alt on what follows)
    nF,            // ESC and intermediate bytes (ECMA-48's nF escape sequences)
    csi,           // ESC [ and parameter or intermediate bytes
    linuxFKey,     // ESC [ [ (the Linux console's F1 to F5)
    ss3,           // ESC O and parameter bytes
    string,        // DCS, OSC, APC, PM or SOS body
    stringEscape,  // ESC inside a string: ST if a backslash follows
    stringC1,      // 0xC2 inside a string in UTF-8: ST if 0x9C follows
    utf8,          // a UTF-8 lead byte and some of its continuation bytes
    mouse,         // ESC [ M and some of its three coordinate bytes
    paste,         // between the bracketed-paste markers
  };
  static constexpr std::size_t unitCapacity = 32;

  // The terminal's own strings, around the units.
  void feed(std::uint8_t byte, DecoderSteps& out);
  void settle(std::string_view held, DecoderSteps& out);
  static void collect(DecoderStep step, DecoderSteps& out);

  // The units.
  DecoderStep pushUnit(std::uint8_t byte);
  DecoderStep timeoutUnit();
  DecoderStep begin(std::uint8_t byte);
  DecoderStep introducer(std::uint8_t c1);
  DecoderStep afterEscape(std::uint8_t byte);
  DecoderStep inNf(std::uint8_t byte);
  DecoderStep inCsi(std::uint8_t byte);
  DecoderStep inLinuxFKey(std::uint8_t byte);
  DecoderStep inSs3(std::uint8_t byte);
  DecoderStep inString(std::uint8_t byte);
  DecoderStep inStringEscape(std::uint8_t byte);
  DecoderStep inStringC1(std::uint8_t byte);
  DecoderStep inUtf8(std::uint8_t byte);
  DecoderStep inMouse(std::uint8_t byte);
  DecoderStep inPaste(std::uint8_t byte);
  DecoderStep finishCsi(char final);
  DecoderStep restartAtEscape();
  void append(std::uint8_t byte);
  void close();

  std::shared_ptr<const KeyTable> terminalKeys_;
  Charset charset_ = Charset::utf8;
  std::string held_;                       // bytes that begin a string of terminalKeys_

  Mode mode_ = Mode::idle;
  bool alt_ = false;                       // the unit came after an ESC prefix
  std::array<char, unitCapacity> unit_{};  // bytes after the introducer
  std::size_t length_ = 0;
  bool overlong_ = false;                  // more bytes came than unit_ holds
  bool digitsOnly_ = true;                 // CSI parameters so far are digits
  int count_ = 0;                          // UTF-8 length; mouse coordinates
  bool leadPending_ = false;               // mouse: a coordinate's first byte
  std::size_t pasteMatched_ = 0;           // bytes of the end marker matched
  int silentTimeouts_ = 0;                 // timeouts since the last byte
  bool expectReport_ = false;
};

}  // namespace svmenu
