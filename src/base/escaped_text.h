#pragma once
// Text from the host (a file name, a user name, a setting's value) made safe
// to show on a terminal or to put in a log: it can neither start a line of
// its own in a log viewer nor send a control sequence to the terminal that
// shows it, nor turn or hide the text around it.
#include <cstddef>
#include <string>
#include <string_view>

namespace svmenu {

// C0 controls (below 0x20, and 0x7F) and bytes that are not well-formed
// UTF-8 (a raw C1 control among them) as "\x1b"; as "\u{202e}" the C1
// controls written in UTF-8 (U+0080 to U+009F), the bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069),
// the marks that set the direction (U+200E, U+200F, U+061C), the line and
// paragraph separators (U+2028, U+2029) and the byte order mark (U+FEFF);
// every other character as it is.
std::string escapeControls(std::string_view text);

// For a line of the job log: as escapeControls, and the backslash itself as
// "\\", so that every backslash in a log line begins an escape and a name
// that holds "\x0a" cannot pass for one with a line end in it.
std::string escapeForLog(std::string_view text);

// The longest line the job log sends, in bytes, its cut mark included.
inline constexpr std::size_t logLineLimit = 1024;

// A log line longer than logLineLimit cut to fit, at a character and never
// inside an escape of escapeForLog's, and ended by " [cut: N bytes in all]"
// (N the line's whole length); a line that fits as it is.
std::string cutLogLine(std::string line);

}  // namespace svmenu
