#pragma once
// The banner's display lines, made anew from their scrambled forms in every
// pass of the menu.
#include <array>
#include <string>
#include <string_view>

namespace svmenu {

struct BannerLines {
  std::string line1;      // 30 characters
  std::string line2;      // 24
  std::string line3;      // 50
  std::string line4;      // 27
  std::string line5;      // 28
  std::string arrowLine;  // 51: "==", 16, blank, line6 (43), blank, 17, "=="
};

// line1 to line5 and arrowLine, descrambled from their stored forms.
BannerLines buildBannerLines();

// The stored (scrambled) forms of line1 to line6, in that order.
std::array<std::string_view, 6> storedBannerLines();

}  // namespace svmenu
