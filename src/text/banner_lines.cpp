#include "text/banner_lines.h"

#include <string_view>

#include "text/descramble.h"

namespace svmenu {

namespace {

// The banner lines as they are kept in the program: only in scrambled form,
// so that the texts do not show in a dump of the program file. descramble
// gives the display form, character for character.

// 30 characters, shown on the closing screen below the title.
constexpr std::string_view closingNoticeStored =
    "\xA3\x2B\xB4\xB1\x25\xB0\x26\xBA\x38\xBF\xB1\x30\xB4\x31\xC4\xB1"
    "\x2C\xC2\xB1\x31\xBE\x3A\xB1\xB2\x2F\xBE\x36\xB4\x27\x7D";

// 24 characters, the title of both screens.
constexpr std::string_view titleStored =
    "\x05\xB0\x26\xBA\x38\xBF\xB1\x10\xB4\x31\xC4\xB1\x29\xBE\x35\xB1"
    "\xA2\x41\x19\x41\x9D\x17\x9E\x15";

// 50 characters, the main menu's header band below the title.
constexpr std::string_view menuSubtitleStored =
    "\x9F\x35\xB4\x36\xC2\xB1\x74\x2B\xB4\xB1\x31\xC4\x30\x25\x28\xC1"
    "\xB1\x32\xB5\xB1\x24\xB1\xB9\x32\x25\xB1\x74\x32\xB1\x25\x24\xB2"
    "\x2E\xB1\xC4\x33\xB1\xBE\x35\xB1\xC1\x28\xC2\x74\x32\xC1\x28\xB1"
    "\x92\x89";

// 27 characters, the closing screen's advice, first line.
constexpr std::string_view closingAdviceFirstStored =
    "\x9A\x28\xB4\x33\xB1\xC8\x32\xC4\x35\xB1\x25\x24\xB2\x2E\xC4\x33"
    "\xB1\xB3\x2C\xC2\x2E\xC2\xB1\x36\xB0\x29\xB4";

// 28 characters, the advice's second line.
constexpr std::string_view closingAdviceSecondStored =
    "\x24\xBD\x27\xB1\xBB\x24\x25\x28\xBB\xB1\x74\x2B\xB4\x30\xB1\xC6"
    "\x2C\x74\xB7\xB1\x74\x2B\xB4\xB1\x27\xB0\x74\x28";

// 43 characters, shown only between the arrows of arrowLine.
constexpr std::string_view arrowTextStored =
    "\xA2\x74\x24\xC1\x74\xB1\x74\x2B\xB8\x36\xB1\xBC\x28\xBD\x38\xB1"
    "\xB0\x2A\xB0\x2C\xBD\xB1\x29\xBE\x35\xB1\xC8\x32\xC4\x35\xB1\xBD"
    "\x28\xC7\x74\xB1\x25\xB0\x26\xBA\x38\xBF\x7D";

static_assert(closingNoticeStored.size() == 30 && titleStored.size() == 24 && menuSubtitleStored.size() == 50 &&
              closingAdviceFirstStored.size() == 27 && closingAdviceSecondStored.size() == 28 &&
              arrowTextStored.size() == 43);

constexpr std::string_view arrowStart = "==\x10 ";  // "==", right-pointing triangle, blank
constexpr std::string_view arrowEnd = " \x11==";    // blank, left-pointing triangle, "=="

}  // namespace

std::array<std::string_view, 6> storedBannerLines() {
  return {closingNoticeStored,      titleStored,               menuSubtitleStored,
          closingAdviceFirstStored, closingAdviceSecondStored, arrowTextStored};
}

BannerLines buildBannerLines() {
  BannerLines lines;
  lines.closingNotice = descramble(closingNoticeStored);
  lines.title = descramble(titleStored);
  lines.menuSubtitle = descramble(menuSubtitleStored);
  lines.closingAdviceFirst = descramble(closingAdviceFirstStored);
  lines.closingAdviceSecond = descramble(closingAdviceSecondStored);
  const std::string arrowText = descramble(arrowTextStored);
  lines.arrowLine.reserve(arrowStart.size() + arrowText.size() + arrowEnd.size());
  lines.arrowLine.append(arrowStart).append(arrowText).append(arrowEnd);
  return lines;
}

}  // namespace svmenu
