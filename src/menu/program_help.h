#pragma once
// The words of svmenu's --help and --version, and of an unknown option: the
// same on every platform. The help's keys, its shared options and what a
// scheduled job answers are written here once; each platform brings the
// lines that differ (its usage lines, its screen, the keys a job gets, its
// options of its own, what starts a scheduled job, its environment and
// where its manual is), each piece whole lines ending in "\n".
#include <string>
#include <string_view>

namespace svmenu {

struct HelpWords {
  std::string_view usage;        // the usage lines: "usage: svmenu ...\n       svmenu ...\n"
  std::string_view screenLine;   // "C:\SAVANTOR. It needs a terminal of ...\n"
  std::string_view otherKeys;    // "Every other key is ignored. ...\n"
  std::string_view ownOptions;   // option lines after -V and before --job, or ""
  std::string_view jobStarter;   // what starts a scheduled job, after the statuses
  std::string_view environment;  // "Environment:\n..." (after a blank line)
  std::string_view manual;       // the last line: where the manual is
};

// The usage lines, a blank line, and the help.
std::string helpText(const HelpWords& words);

// "svmenu VERSION\n".
std::string versionText();

// "svmenu: unknown option 'X'", without its line end.
std::string unknownOptionMessage(std::string_view word);

}  // namespace svmenu
