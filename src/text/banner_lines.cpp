#include "text/banner_lines.h"

#include <string_view>

#include "text/descramble.h"

namespace svmenu {

namespace {

// The banner lines as they are kept in the program: only in scrambled form,
// so that the texts do not show in a dump of the program file. descramble
// gives the display form, character for character.

// 30 characters.
constexpr std::string_view line1Stored =
    "\xA3\x2B\xB4\xB1\x25\xB0\x26\xBA\x38\xBF\xB1\x30\xB4\x31\xC4\xB1"
    "\x2C\xC2\xB1\x31\xBE\x3A\xB1\xB2\x2F\xBE\x36\xB4\x27\x7D";

// 24 characters.
constexpr std::string_view line2Stored =
    "\x05\xB0\x26\xBA\x38\xBF\xB1\x10\xB4\x31\xC4\xB1\x29\xBE\x35\xB1"
    "\xA2\x41\x19\x41\x9D\x17\x9E\x15";

// 50 characters.
constexpr std::string_view line3Stored =
    "\x9F\x35\xB4\x36\xC2\xB1\x74\x2B\xB4\xB1\x31\xC4\x30\x25\x28\xC1"
    "\xB1\x32\xB5\xB1\x24\xB1\xB9\x32\x25\xB1\x74\x32\xB1\x25\x24\xB2"
    "\x2E\xB1\xC4\x33\xB1\xBE\x35\xB1\xC1\x28\xC2\x74\x32\xC1\x28\xB1"
    "\x92\x89";

// 27 characters.
constexpr std::string_view line4Stored =
    "\x9A\x28\xB4\x33\xB1\xC8\x32\xC4\x35\xB1\x25\x24\xB2\x2E\xC4\x33"
    "\xB1\xB3\x2C\xC2\x2E\xC2\xB1\x36\xB0\x29\xB4";

// 28 characters.
constexpr std::string_view line5Stored =
    "\x24\xBD\x27\xB1\xBB\x24\x25\x28\xBB\xB1\x74\x2B\xB4\x30\xB1\xC6"
    "\x2C\x74\xB7\xB1\x74\x2B\xB4\xB1\x27\xB0\x74\x28";

// 43 characters.
constexpr std::string_view line6Stored =
    "\xA2\x74\x24\xC1\x74\xB1\x74\x2B\xB8\x36\xB1\xBC\x28\xBD\x38\xB1"
    "\xB0\x2A\xB0\x2C\xBD\xB1\x29\xBE\x35\xB1\xC8\x32\xC4\x35\xB1\xBD"
    "\x28\xC7\x74\xB1\x25\xB0\x26\xBA\x38\xBF\x7D";

static_assert(line1Stored.size() == 30 && line2Stored.size() == 24 && line3Stored.size() == 50 &&
              line4Stored.size() == 27 && line5Stored.size() == 28 && line6Stored.size() == 43);

constexpr std::string_view arrowStart = "==\x10 ";  // "==", right-pointing triangle, blank
constexpr std::string_view arrowEnd = " \x11==";    // blank, left-pointing triangle, "=="

}  // namespace

std::array<std::string_view, 6> storedBannerLines() {
  return {line1Stored, line2Stored, line3Stored, line4Stored, line5Stored, line6Stored};
}

BannerLines buildBannerLines() {
  BannerLines lines;
  lines.line1 = descramble(line1Stored);
  lines.line2 = descramble(line2Stored);
  lines.line3 = descramble(line3Stored);
  lines.line4 = descramble(line4Stored);
  lines.line5 = descramble(line5Stored);
  const std::string line6 = descramble(line6Stored);
  lines.arrowLine.reserve(arrowStart.size() + line6.size() + arrowEnd.size());
  lines.arrowLine.append(arrowStart).append(line6).append(arrowEnd);
  return lines;
}

}  // namespace svmenu
