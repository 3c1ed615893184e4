#include "text/line_builders.h"

#include <gtest/gtest.h>

#include "console/fatal_error.h"

namespace svmenu {
namespace {

struct CountCase {
  int length;
  double centre;
  int count;
};

// The worked values of the centring rule: halves go to the even neighbour.
TEST(CentringCount, RoundsHalvesToTheEvenNeighbour) {
  const CountCase cases[] = {
      {0, 40, 40},  {24, 40, 28}, {25, 40, 28}, {26, 40, 27}, {27, 40, 26}, {28, 40, 26}, {29, 40, 26},
      {30, 40, 25}, {31, 40, 24}, {50, 40, 15}, {51, 40, 14}, {52, 40, 14}, {53, 40, 14}, {60, 40, 10},
      {62, 40, 9},  {80, 40, 0},  {81, 40, 0},  {82, 40, -1}, {83, 40, -2}, {32, 38, 22}, {27, 38, 24},
      {0, 38, 38},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(centringCount(static_cast<std::size_t>(c.length), c.centre), c.count)
        << "length " << c.length << " on centre " << c.centre;
    EXPECT_EQ(centerColumn(std::string(static_cast<std::size_t>(c.length), 'x'), c.centre), c.count)
        << "length " << c.length << " on centre " << c.centre;
  }
}

TEST(CentringCount, LengthBeyondSixteenBitsFails) {
  try {
    centringCount(40000, 40.0);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message(), ErrorMessage::illegalFunctionCall);
  }
}

TEST(CenterLine, PutsTheCountOfBlanksBeforeTheText) {
  const struct {
    int length;
    int blanks;
  } cases[] = {{0, 40}, {24, 28}, {25, 28}, {27, 26}, {51, 14}, {62, 9}, {80, 0}, {81, 0}};
  for (const auto& c : cases) {
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    const std::string line = centerLine(text);
    EXPECT_EQ(line, std::string(static_cast<std::size_t>(c.blanks), ' ') + text) << "length " << c.length;
  }
}

TEST(CenterLine, SixtyCharactersStartOneColumnRightOfCenterColumn) {
  const std::string text(60, 'x');
  EXPECT_EQ(centerColumn(text, 40.0), 10);
  EXPECT_EQ(centerLine(text).find('x') + 1, 11u);  // first character's column when written from column 1
}

TEST(CenterLine, NegativeRunFailsWithIllegalFunctionCall) {
  for (const int length : {82, 83, 200}) {
    try {
      centerLine(std::string(static_cast<std::size_t>(length), 'x'));
      FAIL() << "no error for length " << length;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message(), ErrorMessage::illegalFunctionCall);
      EXPECT_EQ(e.place(), Place::centerLine);
    }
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
    for (const auto& [width, inset] : {std::pair<std::int16_t, std::int16_t>{9, 10}, {32767, -1}}) {
      try {
        b.build(width, inset);
        FAIL() << "no error for " << width << " - " << inset;
      } catch (const FatalError& e) {
        EXPECT_EQ(e.message(), ErrorMessage::illegalFunctionCall);
        EXPECT_EQ(e.place(), b.place);
      }
    }
  }
}

}  // namespace
}  // namespace svmenu
