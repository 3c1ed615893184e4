// The key strings and the key table of every terminal type on the machine,
// against a second reading of the same entry done the plain way: tigetstr
// for every capability name, and a table made by a stable sort of copied
// (bytes, key) pairs. Entry for entry, in the same order, with the same
// tie-breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ansi/key_table.h"
#include "posix/tty/terminfo.h"
#include "support/terminfo_names.h"

// term.h defines a macro for every capability name, so it comes last. Its
// curses.h would define function-like macros too (move, erase, ...).
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace svmenu {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

bool present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// Every key capability the entry has, looked up by its name.
Pairs keysByName(const std::string& type) {
  TERMINAL* const before = cur_term;
  int status = 0;
  if (setupterm(type.c_str(), -1, &status) != OK || status != 1) {
    if (cur_term != nullptr && cur_term != before) del_curterm(cur_term);
    return {};
  }
  Pairs keys;
  const auto add = [&keys](const char* capability) {
    if (capability[0] != 'k') return;
    const char* value = tigetstr(capability);
    if (!present(value)) return;
    std::string bytes(value);
    std::replace(bytes.begin(), bytes.end(), '\x80', '\0');
    keys.emplace_back(capability, bytes);
  };
  for (int i = 0; strnames[i] != nullptr; ++i) add(strnames[i]);
  const TERMTYPE& loaded = cur_term->type;
  for (int i = 0; i < loaded.ext_Strings; ++i) add(loaded.ext_Names[loaded.ext_Booleans + loaded.ext_Numbers + i]);
  del_curterm(cur_term);
  return keys;
}

// (bytes, key text) by a stable sort: of equal strings the first that
// gives a key wins.
Pairs tableByStableSort(const Pairs& keys) {
  Pairs entries;
  for (const auto& [capability, bytes] : keys) {
    if (capability == "kmous" || bytes.size() < 2) continue;
    const auto key = keyOfCapability(capability);
    entries.emplace_back(bytes, key ? keyText(*key) : std::string());
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Pairs table;
  for (auto& entry : entries) {
    if (!table.empty() && table.back().first == entry.first) {
      if (table.back().second.empty()) table.back().second = entry.second;
      continue;
    }
    table.push_back(entry);
  }
  return table;
}

TEST(TerminfoTable, EveryTypeGivesTheKeysAndTheTableOfItsEntryReadNameByName) {
  const std::vector<std::string> types = testing::terminfoNames();
  ASSERT_GT(types.size(), 1000u) << "the terminfo database is not installed in full (ncurses-term)";
  std::size_t entries = 0;
  for (const std::string& type : types) {
    const std::vector<KeyCapability> keys = describeTerminal(type.c_str()).keys;
    Pairs described;
    for (const KeyCapability& key : keys) described.emplace_back(key.name, key.bytes);
    const Pairs expected = keysByName(type);
    ASSERT_EQ(described, expected) << type;

    const KeyTable built = KeyTable::fromCapabilities(keys);
    Pairs table;
    for (const KeyTable::Entry& entry : built.entries()) table.emplace_back(entry.bytes, entry.key);
    ASSERT_EQ(table, tableByStableSort(expected)) << type;
    entries += table.size();
  }
  EXPECT_GT(entries, 10000u);
}

}  // namespace
}  // namespace svmenu
