/*
 * Hands out the table's texts in sequence and throws once they run out.
 */
#include "menu/menu_entries.h"

#include "base/fatal_error.h"

namespace svmenu {

std::string_view MenuEntries::readEntry() {
  if (next_ >= table_.size()) throw FatalError(ErrorMessage::outOfData, Place::readEntry);
  return table_[next_++];
}

}  // namespace svmenu
