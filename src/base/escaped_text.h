#pragma once
// Text from the host (a file name, a user name, a setting's value) made safe
// to show on a terminal or to put in a log: it can neither start a line of
// its own in a log viewer nor send a control sequence to the terminal that
// shows it.
#include <string>
#include <string_view>

namespace svmenu {

// C0 controls (below 0x20, and 0x7F) and bytes that are not well-formed
// UTF-8 (a raw C1 control among them) as "\x1b"; the C1 controls written in
// UTF-8 (U+0080 to U+009F) and the bidirectional embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069) as "\u{202e}"; every other
// character as it is.
std::string escapeControls(std::string_view text);

}  // namespace svmenu
