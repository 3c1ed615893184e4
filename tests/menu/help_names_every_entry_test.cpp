// svmenu's --help is text of the POSIX host's, which cannot read the menu's
// table; this keeps the two together. Its "Keys:" lines are the table's
// entries, one each and in order: "  N  WORD ...", N the entry's key and
// WORD the first word of the entry's text, in lower case.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "menu/menu_entry_table.h"
#include "posix/login/command_options.h"

namespace svmenu {
namespace {

std::string helpText() {
  std::string program = "svmenu";
  std::string option = "--help";
  char* argv[] = {program.data(), option.data(), nullptr};
  const std::optional<OptionsAnswer> answer = readOptions(2, argv).answer;
  if (!answer) return {};
  return answer->standardOutput;
}

// The lines under "Keys:" up to the first that names no key.
std::vector<std::string> keyLines(const std::string& help) {
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line) && line != "Keys:") {
  }
  std::vector<std::string> keys;
  while (std::getline(lines, line) && line.size() > 5 && line.starts_with("  ") &&
         std::isdigit(static_cast<unsigned char>(line[2])) != 0) {
    keys.push_back(line);
  }
  return keys;
}

std::string firstWordInLowerCase(std::string_view text) {
  std::string word(text.substr(0, text.find(' ')));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

TEST(Help, NamesEveryEntryOfTheMenuUnderItsKey) {
  const std::vector<std::string> keys = keyLines(helpText());
  ASSERT_EQ(keys.size(), menuEntryTable.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const MenuEntry& entry = menuEntryTable[i];
    const std::string expected = "  " + std::to_string(entry.number) + "  " + firstWordInLowerCase(entry.text) + " ";
    EXPECT_TRUE(keys[i].starts_with(expected)) << "entry " << entry.number << ": \"" << keys[i]
                                                << "\" does not start with \"" << expected << "\"";
  }
}

}  // namespace
}  // namespace svmenu
