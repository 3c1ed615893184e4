#pragma once
// Checks a program's output against the closed set of control sequences the
// menu may send to a terminal, written down here independently of the code
// that builds them: a sequence the code starts to send must be added here on
// purpose.
//
// The bytes are split the way ECMA-48 defines its control functions: ESC [
// with parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and a final
// byte (0x40-0x7E) is a control sequence; ESC with intermediates and a final
// byte is an escape sequence; a byte below 0x20 or 0x7F is a control
// character. Everything else is text (UTF-8 included) and is not looked at.
#include <string>
#include <string_view>
#include <vector>

namespace svmenu::testing {

// Every control function in the bytes, in order (text left out). An escape
// sequence cut off by the end of the bytes is given as it stands.
std::vector<std::string> controlFunctions(std::string_view bytes);

struct SequenceRules {
  // ECH (CSI n X) is in the set only for a terminal whose entry lists ech.
  bool eraseCharacters = false;
};

// True when the function is one of the set:
//   CUP CSI H, CSI r H, CSI r;c H    CUF CSI C, CSI n C    CUB CSI D, CSI n D
//   SGR CSI p;...;p m with p in 0, 5, 25, 30-37, 40-47, 90-97
//   ED CSI J, CSI 2 J    EL CSI K    ECH CSI n X (see SequenceRules)
//   CSI ? 25 h/l    CSI ? 2004 h/l    CSI 6 n    BEL
bool inTheSet(std::string_view function, SequenceRules rules = {});

// Those of the bytes' control functions that are not in the set, spelt out
// one a line ("\e[5b at byte 120"); empty when every one is.
std::string sequencesOutsideTheSet(std::string_view bytes, SequenceRules rules = {});

// Bytes with ESC as \e and other control characters as \xNN.
std::string spelt(std::string_view bytes);

}  // namespace svmenu::testing
