#pragma once
// What the key decoder (key_decoder.h) hands on for the bytes it was given.
#include <string>
#include <vector>

#include "console/screen.h"

namespace svmenu {

struct DecoderStep {
  enum class Kind {
    incomplete,    // a unit has begun: never handed on, since push() and
                   // timeout() give only whole results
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

}  // namespace svmenu
