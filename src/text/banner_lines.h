#pragma once
// The banner's display lines, made anew from their scrambled forms in every
// pass of the menu.
#include <array>
#include <string>
#include <string_view>

namespace svmenu {

struct BannerLines {
  std::string closingNotice;        // 30 characters; closing screen, below the title
  std::string title;                // 24; main menu header band and closing screen
  std::string menuSubtitle;         // 50; main menu header band, below the title
  std::string closingAdviceFirst;   // 27; closing screen, shown behind one blank
  std::string closingAdviceSecond;  // 28; closing screen, below closingAdviceFirst
  std::string arrowLine;            // 51: "==", 16, blank, the arrow text (43), blank, 17, "=="
};

// Every line of BannerLines, descrambled from its stored form.
BannerLines buildBannerLines();

// The stored (scrambled) forms of closingNotice, title, menuSubtitle,
// closingAdviceFirst, closingAdviceSecond and the arrow text, in that order.
std::array<std::string_view, 6> storedBannerLines();

}  // namespace svmenu
