#pragma once
// At a login the menu keeps the environment it was started with for its own
// terminal type and locale, but the paths that libraries read files from are
// the account's to set (~/.pam_environment, say) and are not taken from it:
// the terminal description's database (TERMINFO, TERMINFO_DIRS, and HOME
// for ~/.terminfo) and the time zone's file (TZ, which the system log's
// times use). For these the menu's own environment says what a job's says.
#include <string>
#include <vector>

namespace svmenu {

// The names whose values the menu's own environment takes from the job's
// at a login.
inline constexpr const char* libraryPathNames[] = {"TERMINFO", "TERMINFO_DIRS", "HOME", "TZ"};

// Sets each of libraryPathNames in this process's environment to its value
// in `jobEnvironment` (NAME=VALUE entries), or removes it where the job has
// none. Before anything reads them: the terminal's description first.
void takeLibraryPathsFromJob(const std::vector<std::string>& jobEnvironment);

}  // namespace svmenu
