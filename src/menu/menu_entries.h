#pragma once
// The menu's entry texts, read one after the other from the first.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "menu/menu_entry_table.h"

namespace svmenu {

class MenuEntries {
public:
  // The texts of menuEntryTable, in its order.
  static constexpr std::array<std::string_view, menuEntryTable.size()> texts = [] {
    std::array<std::string_view, menuEntryTable.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = menuEntryTable[i].text;
    return all;
  }();

  // The menu's own table.
  MenuEntries() : table_(texts) {}
  // Another table, which must outlive this object (for tests of the drawing's
  // rules with other texts).
  explicit MenuEntries(std::span<const std::string_view> table) : table_(table) {}

  // The next readEntry gives entry 1 again.
  void restartEntries() { next_ = 0; }
  // The text at the read position; the position moves on. Past the last
  // entry: "Out of DATA".
  std::string_view readEntry();

private:
  std::span<const std::string_view> table_;
  std::size_t next_ = 0;
};

}  // namespace svmenu
