#pragma once
// PC text colours as ANSI select-graphic-rendition (SGR) sequences.
//
// The PC numbers its colours with blue in bit 0 and red in bit 2; ANSI has
// them the other way round, so PC 1 (blue) is ANSI 4 and PC 4 (red) is ANSI 1.
// PC 8 to 15 are the bright forms, sent as SGR 90 to 97 (no bold: bold is a
// weight on some terminals and a colour on others). A PC attribute's blink
// bit is SGR 5. Colours are always sent explicitly: the terminal's default
// colours are never relied on.
#include <cstdint>
#include <optional>
#include <string>

namespace svmenu {

// The ANSI colour index (0..15) that shows PC colour 0..15.
constexpr int ansiColourOf(int pcColour) {
  return (pcColour & 0x0A) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

// The SGR parameter for a PC foreground (30..37, 90..97) and background (40..47).
constexpr int foregroundParameter(int pcColour) {
  const int ansi = ansiColourOf(pcColour & 0x0F);
  return ansi < 8 ? 30 + ansi : 90 + ansi - 8;
}
constexpr int backgroundParameter(int pcColour) { return 40 + ansiColourOf(pcColour & 0x07); }

// Appends the one SGR sequence that changes the terminal's pen from `from`
// (nullopt: unknown, so everything is set after a reset) to the attribute
// `to`. Appends nothing when the pen is already `to`.
void appendPenChange(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to);

}  // namespace svmenu
