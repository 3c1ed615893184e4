/*
 * Pins the substitution with literal codes for each rule and its borders, then runs all 256 codes
 * against the same rules written out a second time. The literals matter because the full sweep
 * takes its amounts and thresholds from the header and so would follow a changed constant. `codes`
 * builds the inputs, since many of them are not printable characters.
 */
#include "text/descramble.h"

#include <gtest/gtest.h>

#include <string>

namespace svmenu {
namespace {

using namespace scrambling;

// Takes ints so that codes above 127 can be written without a narrowing error where char is
// signed.
std::string codes(std::initializer_list<int> values) {
  std::string text;
  for (const int value : values) text.push_back(static_cast<char>(value));
  return text;
}

TEST(Descramble, EmptyTextGivesEmptyText) { EXPECT_EQ(descramble(""), ""); }

TEST(Descramble, MarkerCodeGivesBlankAndIsNotLowered) {
  // The marker lies above the upper threshold: only its own rule may apply.
  ASSERT_GT(markerCode, upperThreshold);
  EXPECT_EQ(descramble(codes({markerCode})), " ");
  EXPECT_EQ(descramble(codes({0x41, markerCode, markerCode, 0x41})), "A  A");
}

TEST(Descramble, CodesEqualToAThresholdPassUnchanged) {
  EXPECT_EQ(descramble(codes({upperThreshold})), codes({upperThreshold}));
  EXPECT_EQ(descramble(codes({lowerThreshold})), codes({lowerThreshold}));
  EXPECT_EQ(descramble("At"), "At");  // the two thresholds, 'A' and 't'
}

TEST(Descramble, CodesBetweenTheThresholdsPassUnchanged) {
  EXPECT_EQ(descramble("BMZamns"), "BMZamns");
}

TEST(Descramble, CodeAboveUpperThresholdIsLoweredOnlyOnce) {
  // 0x75 lowered by 79 is 0x26 '&', below the lower threshold; it stays '&'
  // and is not raised on to 0x63 'c'.
  ASSERT_LT(0x75 - downwardAmount, lowerThreshold);
  EXPECT_EQ(descramble(codes({0x75})), "&");
  EXPECT_EQ(descramble(codes({0x89, 0x7D})), ":.");
  // The highest code: 255 - 79 = 176, which is 0xB0.
  EXPECT_EQ(descramble(codes({0xFF})), codes({0xB0}));
  EXPECT_EQ(descramble(codes({0xA2})), "S");
}

TEST(Descramble, CodeBelowLowerThresholdIsRaised) {
  EXPECT_EQ(descramble(codes({0x00})), "=");
  // 0x40 is the highest code that is raised: 64 + 61 = 125, '}'.
  EXPECT_EQ(descramble(codes({0x40})), "}");
  EXPECT_EQ(descramble(codes({0x20, 0x24, 0x10})), "]aM");
}

TEST(Descramble, EveryCodeMapsIntoTheByteRangeByItsRule) {
  std::string all;
  for (int code = 0; code <= 255; ++code) {
    int want = code;
    if (code == markerCode) want = ' ';
    else if (code > upperThreshold) want = code - downwardAmount;
    else if (code < lowerThreshold) want = code + upwardAmount;
    // A value outside the range would be wrapped by the cast in `codes` and could match unnoticed.
    ASSERT_GE(want, 0) << "code " << code;
    ASSERT_LE(want, 255) << "code " << code;
    EXPECT_EQ(descramble(codes({code})), codes({want})) << "code " << code;
    all.push_back(static_cast<char>(code));
  }
  EXPECT_EQ(descramble(all).size(), 256u);
}

TEST(Descramble, LeavesItsArgumentAlone) {
  const std::string stored = codes({0xA2, markerCode, 0x24});
  const std::string copy = stored;
  EXPECT_EQ(descramble(stored), "S a");
  EXPECT_EQ(stored, copy);
}

}  // namespace
}  // namespace svmenu
