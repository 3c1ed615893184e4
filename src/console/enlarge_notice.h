#pragma once
// The notice shown instead of the picture while the terminal or console
// window is smaller than the 80 x 25 screen: its words, wrapped to the width.
#include <string>
#include <vector>

namespace svmenu {

// "Please enlarge the terminal to 80 x 25 (it is C x R)." in ASCII, cut into
// lines no wider than `columns` (a word longer than that is cut), at most
// `rows` of them; each line goes at the start of its own row.
std::vector<std::string> enlargeNoticeLines(int rows, int columns);

}  // namespace svmenu
