#include "text/banner_lines.h"

namespace svmenu {

// Stand-in until the banner texts are written: blank lines of the right lengths.
BannerLines buildBannerLines() {
  return BannerLines{std::string(30, ' '), std::string(24, ' '), std::string(50, ' '),
                     std::string(27, ' '), std::string(28, ' '),
                     "==\x10 " + std::string(43, ' ') + " \x11=="};
}

}  // namespace svmenu
