/*
 * Checks the scrambled banner texts against the plain lines the operator reads, in the order
 * storedBannerLines gives them. The stored forms are compared both directly through descramble and
 * by way of buildBannerLines, and the arrow text is checked apart because its line has fixed ends
 * around it. Further tests watch that the stored data still reaches each branch of the
 * substitution and that the plain lines appear in no source file outside the _test.cpp files.
 */
#include "text/banner_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text/descramble.h"

namespace svmenu {
namespace {

// What the operator reads.
constexpr std::array<std::string_view, 6> displayLines = {
    "The backup menu is now closed.",                      // closingNotice
    "Backup Menu for SAVANTOR",                            // title, on both screens
    "Press the number of a job to back up or restore C:",  // menuSubtitle, main menu
    "Keep your backup disks safe",                         // closingAdviceFirst
    "and label them with the date",                        // closingAdviceSecond
    "Start this menu again for your next backup.",         // the arrow text, between the arrows
};
// Same order as displayLines; the last is the arrow text without its ends, which add 4 + 4 to make
// the 51 of the built line.
constexpr std::array<std::size_t, 6> lengths = {30, 24, 50, 27, 28, 43};

TEST(BannerLines, StoredFormsGiveTheDisplayLines) {
  const auto stored = storedBannerLines();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE("stored form " + std::to_string(i + 1));
    EXPECT_EQ(displayLines[i].size(), lengths[i]);
    EXPECT_EQ(stored[i].size(), lengths[i]);
    EXPECT_EQ(descramble(stored[i]), displayLines[i]);
  }
}

TEST(BannerLines, BuildGivesEveryLineAtItsLength) {
  const BannerLines lines = buildBannerLines();
  EXPECT_EQ(lines.closingNotice, displayLines[0]);
  EXPECT_EQ(lines.title, displayLines[1]);
  EXPECT_EQ(lines.menuSubtitle, displayLines[2]);
  EXPECT_EQ(lines.closingAdviceFirst, displayLines[3]);
  EXPECT_EQ(lines.closingAdviceSecond, displayLines[4]);
  EXPECT_EQ(lines.arrowLine.size(), 51u);
}

// The front end fills positions 0 to 3, the text 4 to 46, and the back end starts at 47.
TEST(BannerLines, ArrowLineHoldsTheArrowTextBetweenFixedEnds) {
  const std::string arrow = buildBannerLines().arrowLine;
  ASSERT_EQ(arrow.size(), 51u);
  EXPECT_EQ(arrow.substr(0, 4), "==\x10 ");
  EXPECT_EQ(arrow.substr(47), " \x11==");
  EXPECT_EQ(arrow.substr(4, 43), displayLines[5]);
}

TEST(BannerLines, TwoBuildsAreIdentical) {
  const BannerLines first = buildBannerLines();
  const BannerLines second = buildBannerLines();
  EXPECT_EQ(first.closingNotice, second.closingNotice);
  EXPECT_EQ(first.title, second.title);
  EXPECT_EQ(first.menuSubtitle, second.menuSubtitle);
  EXPECT_EQ(first.closingAdviceFirst, second.closingAdviceFirst);
  EXPECT_EQ(first.closingAdviceSecond, second.closingAdviceSecond);
  EXPECT_EQ(first.arrowLine, second.arrowLine);
}

// The stored forms use every rule of descramble at least once.
TEST(BannerLines, StoredFormsExerciseEveryRule) {
  using namespace scrambling;
  bool marker = false, atUpper = false, atLower = false, lowered = false, raised = false, loweredBelowLower = false;
  for (const std::string_view form : storedBannerLines()) {
    for (const char c : form) {
      const auto code = static_cast<std::uint8_t>(c);
      // The marker code 0xB1 also lies above the upper threshold, so without the continue it would
      // count as a lowered code.
      if (code == markerCode) {
        marker = true;
        continue;
      }
      atUpper |= code == upperThreshold;
      atLower |= code == lowerThreshold;
      lowered |= code > upperThreshold;
      raised |= code < lowerThreshold;
      // True for the codes 0x75 to 0x8F, whose lowered value falls below the lower threshold: 0x75
      // - 79 = 38, under 65. They show whether a code is wrongly raised again after lowering.
      loweredBelowLower |= code > upperThreshold && code - downwardAmount < lowerThreshold;
    }
  }
  EXPECT_TRUE(marker);
  EXPECT_TRUE(atUpper);
  EXPECT_TRUE(atLower);
  EXPECT_TRUE(lowered);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(loweredBelowLower);
}

// The display lines are kept only scrambled: no source file holds them.
TEST(BannerLines, NoSourceFileHoldsADisplayLine) {
  const std::filesystem::path sources = std::filesystem::path(SVMENU_SOURCE_DIR) / "src";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    // Test files are left out because this one holds the display lines in plain form.
    if (name.ends_with("_test.cpp")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    ++files;
    for (const std::string_view line : displayLines)
      EXPECT_EQ(text.find(line), std::string::npos) << entry.path() << " holds \"" << line << "\"";
  }
  // Without a file scanned, the loop would pass with nothing checked.
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace svmenu
