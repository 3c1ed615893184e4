/*
 * Wraps one sentence greedily: words are taken in order, cut to the width and joined to the last
 * line while they fit, then surplus lines are dropped from the end.
 */
#include "console/enlarge_notice.h"

#include <sstream>

namespace svmenu {

std::vector<std::string> enlargeNoticeLines(int rows, int columns) {
  const std::string text =
      "Please enlarge the terminal to 80 x 25 (it is " + std::to_string(columns) + " x " + std::to_string(rows) + ").";
  std::vector<std::string> lines;
  // Must precede the casts to size_t, which would turn a negative size into a huge one.
  if (rows < 1 || columns < 1) return lines;
  std::istringstream words(text);
  std::string word;
  const auto width = static_cast<std::size_t>(columns);
  while (words >> word) {
    if (word.size() > width) word.resize(width);
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width)
      lines.back() += " " + word;
    else
      lines.push_back(word);
  }
  if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

}  // namespace svmenu
