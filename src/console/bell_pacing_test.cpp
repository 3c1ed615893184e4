#include "console/bell_pacing.h"

#include <gtest/gtest.h>

namespace svmenu {
namespace {

using namespace std::chrono_literals;
using Clock = BellPacing::Clock;

const Clock::time_point start = Clock::time_point{} + 1h;

// The menu's two bells: the first at once, the second owed until a quarter
// of a second after it.
TEST(BellPacing, TheSecondOfTwoBellsIsDueAQuarterSecondAfterTheFirst) {
  BellPacing bells;
  EXPECT_TRUE(bells.ask(start));
  EXPECT_FALSE(bells.ask(start));
  ASSERT_EQ(bells.due(), start + bellSpacing);
  EXPECT_FALSE(bells.takeDue(start + bellSpacing - 1ms));
  EXPECT_TRUE(bells.takeDue(start + bellSpacing + 3ms));
  EXPECT_EQ(bells.due(), std::nullopt);
  EXPECT_FALSE(bells.takeDue(start + 1s));
}

// Bells far enough apart sound when asked for; one that comes too soon
// after a bell that was itself owed waits for that one's time.
TEST(BellPacing, BellsFarEnoughApartSoundAtOnceAndCloseOnesQueue) {
  BellPacing bells;
  EXPECT_TRUE(bells.ask(start));
  EXPECT_TRUE(bells.ask(start + bellSpacing));
  EXPECT_TRUE(bells.ask(start + 2s));
  EXPECT_FALSE(bells.ask(start + 2s + 10ms));
  EXPECT_FALSE(bells.ask(start + 2s + 20ms));
  const auto second = start + 2s + bellSpacing + 5ms;
  EXPECT_TRUE(bells.takeDue(second));
  EXPECT_EQ(bells.due(), second + bellSpacing);
  EXPECT_TRUE(bells.takeDue(second + bellSpacing));
  EXPECT_EQ(bells.due(), std::nullopt);
}

// A key read, a child or the end drops what is owed; the next bell is
// paced from the last one that sounded.
TEST(BellPacing, DroppedBellsNeverSoundAndTheNextIsPacedFromTheLastHeard) {
  BellPacing bells;
  EXPECT_TRUE(bells.ask(start));
  EXPECT_FALSE(bells.ask(start));
  bells.drop();
  EXPECT_EQ(bells.due(), std::nullopt);
  EXPECT_FALSE(bells.takeDue(start + 1s));
  EXPECT_FALSE(bells.ask(start + 100ms));
  EXPECT_EQ(bells.due(), start + bellSpacing);
  bells.drop();
  EXPECT_TRUE(bells.ask(start + 300ms));
}

// Input that is no keyboard: what is owed sounds at once, and the next bell
// is paced from then.
TEST(BellPacing, AllOwedBellsCanSoundAtOnce) {
  BellPacing bells;
  EXPECT_EQ(bells.takeAll(start), 0);
  EXPECT_TRUE(bells.ask(start));
  EXPECT_FALSE(bells.ask(start));
  EXPECT_EQ(bells.takeAll(start + 10ms), 1);
  EXPECT_EQ(bells.due(), std::nullopt);
  EXPECT_FALSE(bells.ask(start + 100ms));
  EXPECT_EQ(bells.due(), start + 10ms + bellSpacing);
}

}  // namespace
}  // namespace svmenu
