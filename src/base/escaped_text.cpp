#include "base/escaped_text.h"

#include <algorithm>

namespace svmenu {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += hexDigits[byte >> 4];
  out += hexDigits[byte & 0x0F];
}

void appendCodePointEscape(std::string& out, char32_t codePoint) {
  out += "\\u{";
  for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(codePoint >> shift) & 0x0F];
  out += '}';
}

// The length of the well-formed UTF-8 sequence at the start of `text`, and
// its code point; 0 when the first byte starts none (a stray continuation
// byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
std::size_t utf8Sequence(std::string_view text, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

// The C1 controls, the characters that set or turn the direction of the
// text around them, those that break a line in a viewer that knows them,
// and the invisible byte order mark: each changes how a viewer shows the
// rest of a line, or hides what is there.
bool isHiddenControl(char32_t codePoint) {
  return (codePoint >= 0x80 && codePoint <= 0x9F) || (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069) || codePoint == 0x200E || codePoint == 0x200F ||
         codePoint == 0x061C || codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0xFEFF;
}

std::string escaped(std::string_view text, bool backslash) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) appendByteEscape(out, byte);
      else if (byte == '\\' && backslash) out += "\\\\";
      else out += text[0];
      text.remove_prefix(1);
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = utf8Sequence(text, codePoint);
    if (length == 0) {
      appendByteEscape(out, byte);  // not UTF-8: a raw C1 byte, say
      text.remove_prefix(1);
    } else {
      if (isHiddenControl(codePoint)) appendCodePointEscape(out, codePoint);
      else out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

// The length of the character or escape at the start of an escaped line.
std::size_t unitLength(std::string_view line) {
  if (line[0] == '\\' && line.size() >= 2) {
    if (line[1] == 'x') return std::min<std::size_t>(4, line.size());
    if (line[1] == 'u') {
      const std::size_t close = line.find('}');
      return close == std::string_view::npos ? line.size() : close + 1;
    }
    return 2;
  }
  char32_t codePoint = 0;
  const std::size_t length = utf8Sequence(line, codePoint);
  return length == 0 ? 1 : length;
}

}  // namespace

std::string escapeControls(std::string_view text) { return escaped(text, false); }

std::string escapeForLog(std::string_view text) { return escaped(text, true); }

std::string cutLogLine(std::string line) {
  if (line.size() <= logLineLimit) return line;
  const std::string mark = " [cut: " + std::to_string(line.size()) + " bytes in all]";
  const std::size_t room = logLineLimit - mark.size();
  std::size_t kept = 0;
  for (;;) {
    const std::size_t next = kept + unitLength(std::string_view(line).substr(kept));
    if (next > room) break;
    kept = next;
  }
  line.resize(kept);
  return line + mark;
}

}  // namespace svmenu
