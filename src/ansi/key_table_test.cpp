/*
 * Checks how capability names turn into PC key text and how a table of key strings is built and
 * searched. The first test goes by name alone, through keyOfCapability and keyText; the others
 * build a KeyTable, from entries or from capabilities, and look at match, keyOf or the stored
 * entries. Each test makes its own table, so they share no state and their order does not matter.
 */
#include "ansi/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace svmenu {
namespace {

// The braces matter: they list the two characters. In parentheses the NUL would be taken as a
// count of zero and the string would come out empty.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

std::string keyOf(const char* capability) {
  const auto key = keyOfCapability(capability);
  return key ? keyText(*key) : "none";
}

TEST(KeyTableTest, CapabilitiesNameThePcKeysTheyStandFor) {
  struct Case {
    const char* capability;
    std::string key;
  };
  // The function keys are tried at the edges of each modifier group: kf24 is Shift+F12 (136) and
  // kf25 starts Ctrl at F1 (94). Where two modifiers meet one decides, so kf37 gives 94 again and
  // kHOM7 gives Alt+Home, 151. kf05 and kUP55 show that a number must fit exactly.
  const Case cases[] = {
      {"kf1", ext(59)},     {"kf5", ext(63)},     {"kf10", ext(68)},    {"kf11", ext(133)},   {"kf12", ext(134)},
      {"kf13", ext(84)},    {"kf24", ext(136)},   {"kf25", ext(94)},    {"kf36", ext(138)},   {"kf37", ext(94)},
      {"kf49", ext(104)},   {"kf60", ext(140)},   {"kf61", ext(104)},   {"kf63", ext(106)},   {"kf0", "none"},
      {"kf64", "none"},     {"kf05", "none"},     {"kf", "none"},       {"kcuu1", ext(72)},   {"kcud1", ext(80)},
      {"kcub1", ext(75)},   {"kcuf1", ext(77)},   {"khome", ext(71)},   {"kend", ext(79)},    {"kich1", ext(82)},
      {"kdch1", ext(83)},   {"knp", ext(81)},     {"kpp", ext(73)},     {"kcbt", ext(15)},    {"kb2", ext(76)},
      {"ka1", ext(71)},     {"kc3", ext(81)},     {"kp5", ext(76)},     {"kpZRO", ext(82)},   {"kpADD", "+"},
      {"kent", "\r"},       {"kbs", "\b"},        {"kri", ext(72)},     {"kLFT", ext(75)},    {"kDC", ext(83)},
      {"kUP", ext(72)},     {"kUP5", ext(141)},   {"kDN3", ext(160)},   {"kDC3", ext(163)},   {"kRIT6", ext(116)},
      {"kHOM7", ext(151)},  {"kNXT5", ext(118)},  {"kIC2", ext(82)},    {"kUP9", "none"},     {"kUP55", "none"},
      {"kclr", "none"},     {"khlp", "none"},     {"ktbc", "none"},     {"kxIN", "none"},     {"kmous", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyOf(c.capability), c.key) << c.capability;
}

TEST(KeyTableTest, MatchTellsWholeStringsFromTheirBeginnings) {
  // The literals are split because a hex escape takes every hex digit after it: unsplit, the 1 and
  // 0 would join the \x01.
  const KeyTable table({{"\x01" "1", ext(133)}, {"\x01" "10", ext(134)}, {"\x1bOP", ext(59)}, {"\x1b[M", ""}});
  struct Case {
    std::string bytes;
    KeyTable::Match match;
  };
  const Case cases[] = {
      {"\x01", KeyTable::Match::prefix},        {"\x01" "1", KeyTable::Match::wholeAndPrefix},
      {"\x01" "10", KeyTable::Match::whole},    {"\x01" "100", KeyTable::Match::none},
      {"\x01" "2", KeyTable::Match::none},      {"\x1b", KeyTable::Match::prefix},
      {"\x1bO", KeyTable::Match::prefix},       {"\x1bOP", KeyTable::Match::whole},
      {"\x1b[M", KeyTable::Match::whole},       {"x", KeyTable::Match::none},
  };
  for (const Case& c : cases) EXPECT_EQ(table.match(c.bytes), c.match) << c.bytes;
  EXPECT_EQ(table.keyOf("\x01" "10"), ext(134));
  // An empty key comes back both for a whole string without a key and for a mere beginning; only
  // match tells the two apart.
  EXPECT_EQ(table.keyOf("\x1b[M"), "");
  EXPECT_EQ(table.keyOf("\x01"), "");
}

TEST(KeyTableTest, OneByteStringsMouseReportsAndDuplicatesAreSorted) {
  const KeyTable table = KeyTable::fromCapabilities({
      {"kbs", "\b"},            // one byte: stays that byte
      {"kcub1", "\b"},
      {"kmous", "\x1b[M"},      // begins a report, no key
      {"khlp", "\x1b[28~"},     // no PC key ...
      {"kf15", "\x1b[28~"},     // ... where another names one: the key wins
      {"kf1", "\x1bOP"},
      {"kf13", "\x1bOP"},       // the first of two keys wins
  });
  // Seven capabilities leave two entries. kf15 is Shift+F3, 84 + 2 = 86, and 'O' sorts before '['.
  const std::vector<KeyTable::Entry> expected{{"\x1bOP", ext(59)}, {"\x1b[28~", ext(86)}};
  // Stops the test on a wrong size, so the loop cannot index past the end of the table.
  ASSERT_EQ(table.entries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.entries()[i].bytes, expected[i].bytes);
    EXPECT_EQ(table.entries()[i].key, expected[i].key);
  }
  EXPECT_EQ(table.match("\x1b[M"), KeyTable::Match::none);
  EXPECT_TRUE(KeyTable().empty());
}

// Entries given directly: one-byte strings are left out, the table is sorted
// by bytes, and of equal strings the first that gives a key wins.
TEST(KeyTableTest, EntriesGivenDirectlyKeepTheFirstKeyOfEqualStrings) {
  // The keyless first "\x1b[A" does not block "up", which then holds against "later".
  const KeyTable table({{"\x1b[A", ""}, {"\x1bOP", "p1"}, {"\x1b[A", "up"}, {"x", "one byte"}, {"\x1b[A", "later"},
                        {"\x1bOP", "p2"}, {"\x1b[", ""}});
  const std::vector<std::pair<std::string, std::string>> expected{{"\x1bOP", "p1"}, {"\x1b[", ""}, {"\x1b[A", "up"}};
  ASSERT_EQ(table.entries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.entries()[i].bytes, expected[i].first);
    EXPECT_EQ(table.entries()[i].key, expected[i].second);
  }
}

}  // namespace
}  // namespace svmenu
