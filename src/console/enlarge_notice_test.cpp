/*
 * Checks the wrapping of the notice at window sizes from ample to zero.
 */
#include "console/enlarge_notice.h"

#include <gtest/gtest.h>

namespace svmenu {
namespace {

TEST(EnlargeNotice, OneLineWhenTheWidthHoldsIt) {
  EXPECT_EQ(enlargeNoticeLines(20, 60), std::vector<std::string>{"Please enlarge the terminal to 80 x 25 (it is 60 x 20)."});
}

TEST(EnlargeNotice, WordsWrapToTheWidthAndStopAtTheLastRow) {
  // The first line has 18 characters; adding " terminal" would make 27, over the 20 allowed.
  EXPECT_EQ(enlargeNoticeLines(24, 20),
            (std::vector<std::string>{"Please enlarge the", "terminal to 80 x 25", "(it is 20 x 24)."}));
  // "Please enlarge" needs 14 columns, so each word takes a line and two rows keep two words.
  EXPECT_EQ(enlargeNoticeLines(2, 8), (std::vector<std::string>{"Please", "enlarge"}));
  // A word wider than the window is cut to it.
  EXPECT_EQ(enlargeNoticeLines(3, 4), (std::vector<std::string>{"Plea", "enla", "the"}));
  EXPECT_TRUE(enlargeNoticeLines(0, 0).empty());
}

}  // namespace
}  // namespace svmenu
