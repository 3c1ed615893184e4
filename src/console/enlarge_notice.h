#pragma once
// The notice shown instead of the picture while the terminal or console
// window is smaller than the 80 x 25 screen: its words, wrapped to the width.
#include <string>
#include <utility>
#include <vector>

namespace svmenu {

// "Please enlarge the terminal to 80 x 25 (it is C x R)." in ASCII, cut into
// lines no wider than `columns` (a word longer than that is cut), at most
// `rows` of them; each line goes at the start of its own row.
std::vector<std::string> enlargeNoticeLines(int rows, int columns);

// What the keyboard does while the notice stands in for the menu. The
// operator cannot see the menu then, so no key may act: one that chose a
// job would start it unseen. Keys read while the notice is up are thrown
// away, 1 to 5 included; and when the picture comes back, everything typed
// until then goes too (it was typed under the notice), so that only keys
// typed after the menu is in view again count. Each platform's terminal
// tells this when it draws, and asks it before it hands a key on.
class NoticeKeys {
public:
  // The notice has been drawn.
  void noticeShown() { underNotice_ = true; }
  // The picture has been drawn. True when it takes the notice's place: the
  // terminal must then throw away all input that waits.
  bool pictureShown() { return std::exchange(underNotice_, false); }
  // Whether a key read now may act.
  bool keysCount() const { return !underNotice_; }

private:
  bool underNotice_ = false;
};

}  // namespace svmenu
