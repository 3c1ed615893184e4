#include "console/pen.h"

#include <charconv>

#include "console/screen.h"

namespace svmenu {

namespace {

void appendParameter(std::string& out, int value, bool& first) {
  if (!first) out.push_back(';');
  first = false;
  char digits[4];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

void appendPenChange(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to) {
  if (from == to) return;
  out += "\x1b[";
  bool first = true;
  if (!from) {
    // Unknown pen: a reset first clears bold, underline, reverse and whatever
    // else a child or the shell may have left, then every part is set.
    appendParameter(out, 0, first);
    appendParameter(out, foregroundParameter(foregroundOf(to)), first);
    appendParameter(out, backgroundParameter(backgroundOf(to)), first);
    if (blinks(to)) appendParameter(out, 5, first);
  } else {
    if (foregroundOf(*from) != foregroundOf(to))
      appendParameter(out, foregroundParameter(foregroundOf(to)), first);
    if (backgroundOf(*from) != backgroundOf(to))
      appendParameter(out, backgroundParameter(backgroundOf(to)), first);
    if (blinks(*from) != blinks(to)) appendParameter(out, blinks(to) ? 5 : 25, first);
  }
  out.push_back('m');
}

}  // namespace svmenu
