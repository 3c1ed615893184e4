#include "text/line_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/fatal_error.h"
#include "support/fatal_expectation.h"

namespace svmenu {
namespace {

using testing::failsWith;

// The worked values of the centring rule, halves going to the even
// neighbour. On centre 40 each row is also centerLine's: a count of 0 or
// more is its run of blanks, so the text starts one column right of the one
// centerColumn gives; a negative count fails with "Illegal function call".
TEST(Centring, WorkedValuesForCenterColumnAndCenterLine) {
  const struct {
    int length;
    double centre;
    int count;
  } cases[] = {
      {0, 40, 40},  {24, 40, 28}, {25, 40, 28}, {26, 40, 27}, {27, 40, 26}, {28, 40, 26}, {29, 40, 26},
      {30, 40, 25}, {31, 40, 24}, {50, 40, 15}, {51, 40, 14}, {52, 40, 14}, {53, 40, 14}, {60, 40, 10},
      {62, 40, 9},  {80, 40, 0},  {81, 40, 0},  {82, 40, -1}, {83, 40, -2}, {200, 40, -60},
      {32, 38, 22}, {27, 38, 24}, {0, 38, 38},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + " on centre " + std::to_string(c.centre));
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    EXPECT_EQ(blanksBefore(text.size(), c.centre), c.count);
    EXPECT_EQ(centerColumn(text, c.centre), c.count);
    // centerLine takes no centre and works on 40, so rows on 38 stop here.
    if (c.centre != 40) continue;
    if (c.count >= 0) {
      const std::string line = centerLine(text);
      EXPECT_EQ(line, std::string(static_cast<std::size_t>(c.count), ' ') + text);
      if (!text.empty()) {
        // find counts from 0 and columns from 1: 24 characters get 28 blanks, so the first x is at
        // index 28, column 29, against 28 from centerColumn. Empty text has no x to find, hence
        // the guard.
        EXPECT_EQ(line.find('x') + 1, static_cast<std::size_t>(centerColumn(text, 40.0)) + 1);
      }
      continue;
    }
    // blanksBefore succeeds here with a negative count, so the error must carry centerLine's own
    // Place.
    EXPECT_TRUE(failsWith([&] { centerLine(text); }, ErrorMessage::illegalFunctionCall, Place::centerLine));
  }
}

// The rule in integers gives, for every length, what the floating-point unit
// gives in its default mode (round half to even) on the centres the screens
// use.
TEST(Centring, EveryLengthAsTheFloatingPointUnitRoundsIt) {
  for (const double centre : {40.0, 38.0}) {
    for (int length = 0; length <= 32767; ++length) {
      const double x = centre - static_cast<double>(length) / 2.0;
      ASSERT_EQ(blanksBefore(static_cast<std::size_t>(length), centre), static_cast<int>(std::nearbyint(x)))
          << "length " << length << " on centre " << centre;
    }
  }
}

TEST(BlanksBefore, LengthBeyondSixteenBitsFails) {
  // The count would be 40 - 20000 = -19960, which fits in 16 bits, so this failure can come from
  // the length check alone.
  EXPECT_TRUE(failsWith([] { blanksBefore(40000, 40.0); }, ErrorMessage::illegalFunctionCall, Place::blanksBefore));
}

// A centre off the half columns is first taken to the nearest half column,
// a quarter going outwards; one whose count could never fit in 16 bits, or
// no number at all, fails.
TEST(BlanksBefore, CentresOffTheHalfColumns) {
  const struct {
    double centre;
    int length;
    int count;
  } cases[] = {
      {40.2, 27, 26}, {40.25, 27, 27}, {39.75, 27, 26}, {-0.25, 1, -1}, {-0.2, 1, 0}, {12.5, 0, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(blanksBefore(static_cast<std::size_t>(c.length), c.centre), c.count) << c.centre;
  for (const double centre : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(failsWith([&] { blanksBefore(10, centre); }, ErrorMessage::illegalFunctionCall, Place::blanksBefore))
        << centre;
  }
}

TEST(FrameEdges, CornersAroundARunOfDoubleLines) {
  const struct {
    std::string (*build)(std::int16_t, std::int16_t);
    std::int16_t width, inset;
    char left, right;
    std::size_t length;
  } cases[] = {
      {frameTop, 60, 2, '\xC9', '\xBB', 60},    {frameTop, 60, 0, '\xC9', '\xBB', 62},
      {frameBottom, 68, 10, '\xC8', '\xBC', 60}, {frameBottom, 60, 0, '\xC8', '\xBC', 62},
      {frameTop, 7, 7, '\xC9', '\xBB', 2},      {frameBottom, 0, 0, '\xC8', '\xBC', 2},
  };
  for (const auto& c : cases) {
    const std::string edge = c.build(c.width, c.inset);
    // ASSERT rather than EXPECT: front, back and substr below need at least the two corners to be
    // there.
    ASSERT_EQ(edge.size(), c.length) << c.width << " " << c.inset;
    EXPECT_EQ(edge.front(), c.left);
    EXPECT_EQ(edge.back(), c.right);
    EXPECT_EQ(edge.substr(1, edge.size() - 2), std::string(edge.size() - 2, '\xCD'));
  }
}

TEST(FrameEdges, WidthBelowInsetFails) {
  const struct {
    std::string (*build)(std::int16_t, std::int16_t);
    Place place;
  } builders[] = {{frameTop, Place::frameTop}, {frameBottom, Place::frameBottom}};
  for (const auto& b : builders) {
    // One pair for each end of the range check: 9 - 10 is a run of -1, and 32767 - (-1) is 32768,
    // one more than 16 bits hold.
    for (const auto& [width, inset] : {std::pair<std::int16_t, std::int16_t>{9, 10}, {32767, -1}}) {
      EXPECT_TRUE(failsWith([&] { b.build(width, inset); }, ErrorMessage::illegalFunctionCall, b.place))
          << width << " - " << inset;
    }
  }
}

}  // namespace
}  // namespace svmenu
