#pragma once
// Turns the bytes a terminal sends into the console's keys.
//
// The decoder is pure: bytes and the passing of time go in, steps come out.
// The terminal reads standard input one byte at a time and pushes each byte,
// so it never takes more bytes than the next key needs.
#include <chrono>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace svmenu {

// How long the rest of an escape sequence may take before a lone Esc is Esc.
inline constexpr std::chrono::milliseconds escapeTimeout{30};

struct DecoderStep {
  enum class Kind {
    incomplete,    // a unit has begun: push the next byte, or call timeout()
                   // when none comes within escapeTimeout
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

class KeyDecoder {
public:
  DecoderStep push(std::uint8_t byte);
  // No byte came within escapeTimeout of the last one.
  DecoderStep timeout();
  // While true, a `CSI row ; column R` is a cursor-position report; otherwise
  // it is the modified F3 key that has the same shape.
  void expectCursorReport(bool expected) { expectReport_ = expected; }
  // True while a unit is incomplete (a timeout() is due if no byte comes).
  bool midUnit() const { return !buffer_.empty(); }

private:
  std::string buffer_;
  bool expectReport_ = false;
};

}  // namespace svmenu
