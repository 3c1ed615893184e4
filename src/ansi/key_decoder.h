#pragma once
// Turns the bytes a terminal sends into the console's keys.
//
// The decoder is pure: bytes and the passing of time go in, steps come out.
// The terminal reads standard input one byte at a time and pushes each byte,
// so it never takes more bytes than the next key needs.
//
// Input is cut into whole units first (an escape sequence, a control string,
// a UTF-8 character, a single byte: unit_cutter.h), and only a whole unit is
// classified (key_sequences.h): no byte of a sequence is ever a key of its
// own.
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
// (lateByteTimeouts, pasteTimeouts and Charset are the cutter's, in
// unit_cutter.h.)
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ansi/decoder_step.h"
#include "ansi/key_table.h"
#include "ansi/unit_cutter.h"

namespace svmenu {

// How long the rest of an escape sequence may take before a lone Esc is Esc.
inline constexpr std::chrono::milliseconds escapeTimeout{30};

class KeyDecoder {
public:
  KeyDecoder() = default;
  explicit KeyDecoder(std::shared_ptr<const KeyTable> terminalKeys, Charset charset = Charset::utf8)
      : terminalKeys_(std::move(terminalKeys)), cutter_(charset) {}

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
  bool midUnit() const { return !held_.empty() || cutter_.open(); }

private:
  void feed(std::uint8_t byte, DecoderSteps& out);
  void settle(std::string_view held, DecoderSteps& out);
  void classify(std::optional<InputUnit> unit, DecoderSteps& out) const;

  std::shared_ptr<const KeyTable> terminalKeys_;
  // Bytes that begin a string of terminalKeys_. While any are held, no unit
  // is open: they are given to the cutter once they turn out to be none.
  std::string held_;
  UnitCutter cutter_;
  bool expectReport_ = false;
};

}  // namespace svmenu
