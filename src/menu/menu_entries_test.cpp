/*
 * Pins the menu's texts to the character and checks how the read position moves through them. Each
 * test builds its own reader, so no position carries over from one test to the next. Reads advance
 * one entry at a time, a restart goes back to the first, and a read beyond the end raises a fatal
 * error. The last test takes the table's setup copy commands apart to get the file each one reads.
 */
#include "menu/menu_entries.h"
#include "menu/menu_entry_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "base/fatal_error.h"
#include "support/fatal_expectation.h"

namespace svmenu {
namespace {

using testing::failsWith;

TEST(MenuEntries, ReadsTheFiveTextsInOrderWithTheirTrailingBlanks) {
  MenuEntries entries;
  EXPECT_EQ(entries.readEntry(), "FULL Backup of Drive C:    ");
  EXPECT_EQ(entries.readEntry(), "DAILY (don't reset archive bit)    ");
  EXPECT_EQ(entries.readEntry(), "INCREMENTAL (append to last FULL backup)    ");
  EXPECT_EQ(entries.readEntry(), "RESTORE Drive C:    ");
  EXPECT_EQ(entries.readEntry(), "End -- Quit to DOS    ");
}

// The lengths count the four trailing blanks: "RESTORE Drive C:" is 16 characters, so its entry
// has 20.
TEST(MenuEntries, TextsHaveTheirLengths) {
  constexpr std::array<std::size_t, 5> lengths = {27, 35, 44, 20, 22};
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    EXPECT_EQ(MenuEntries::texts[i].size(), lengths[i]) << "entry " << i + 1;
    EXPECT_TRUE(MenuEntries::texts[i].ends_with("    ")) << "entry " << i + 1;
  }
}

TEST(MenuEntries, RestartGivesEntryOneAgain) {
  MenuEntries entries;
  entries.readEntry();
  entries.readEntry();
  entries.restartEntries();
  EXPECT_EQ(entries.readEntry(), MenuEntries::texts[0]);
  // The read above and these four use up all five entries, so the restart below starts from the
  // very end of the table.
  for (int i = 0; i < 4; ++i) entries.readEntry();
  entries.restartEntries();
  EXPECT_EQ(entries.readEntry(), MenuEntries::texts[0]);
}

TEST(MenuEntries, ReadPastTheLastEntryIsOutOfData) {
  MenuEntries entries;
  for (int i = 0; i < 5; ++i) entries.readEntry();
  EXPECT_TRUE(failsWith([&] { entries.readEntry(); }, ErrorMessage::outOfData, Place::readEntry));
  entries.restartEntries();  // the table itself is not spent
  EXPECT_EQ(entries.readEntry(), MenuEntries::texts[0]);
}

TEST(MenuEntries, AnotherTableIsReadTheSameWay) {
  // Declared before the reader, which keeps only a view of it, so the table outlives the reader.
  constexpr std::array<std::string_view, 2> table = {"first", "second"};
  MenuEntries entries(table);
  EXPECT_EQ(entries.readEntry(), "first");
  EXPECT_EQ(entries.readEntry(), "second");
  EXPECT_THROW(entries.readEntry(), FatalError);
}

}  // namespace
}  // namespace svmenu

namespace svmenu {
namespace {

// The setup file each job's copy reads, as the check of a set-up looks for
// it; the end entry copies nothing.
TEST(MenuEntryTable, EachJobsSetupFileIsTheWordItsCopyReads) {
  const std::string_view files[] = {"FULL.SV", "DAILY.SV", "INCR.SV", "RESTORE.SV", ""};
  for (std::size_t i = 0; i < menuEntryTable.size(); ++i) EXPECT_EQ(setupFileOf(menuEntryTable[i]), files[i]) << i;
}

}  // namespace
}  // namespace svmenu
