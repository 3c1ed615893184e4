#include "ansi/pen.h"

#include <array>

#include "ansi/control_sequences.h"
#include "console/screen.h"

namespace svmenu {

void appendPenChange(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to) {
  if (from == to) return;
  std::array<int, 4> parameters{};
  std::size_t count = 0;
  if (!from) {
    // Unknown pen: a reset first clears bold, underline, reverse and whatever
    // else a child or the shell may have left, then every part is set.
    parameters[count++] = 0;
    parameters[count++] = foregroundParameter(foregroundOf(to));
    parameters[count++] = backgroundParameter(backgroundOf(to));
    if (blinks(to)) parameters[count++] = 5;
  } else {
    if (foregroundOf(*from) != foregroundOf(to)) parameters[count++] = foregroundParameter(foregroundOf(to));
    if (backgroundOf(*from) != backgroundOf(to)) parameters[count++] = backgroundParameter(backgroundOf(to));
    if (blinks(*from) != blinks(to)) parameters[count++] = blinks(to) ? 5 : 25;
  }
  appendGraphicRendition(out, std::span<const int>(parameters.data(), count));
}

}  // namespace svmenu
