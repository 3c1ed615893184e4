/*
 * Builds the texts that svmenu prints about itself, returning each as a string and printing
 * nothing. The help is joined from fixed blocks and the pieces a platform passes in, and the
 * blocks are cut where a platform's words go between them. Line ends and blank lines belong to the
 * pieces, so their order is part of the layout.
 */
#include "menu/program_help.h"

#include "base/escaped_text.h"
#include "version.h"

namespace svmenu {

namespace {

// Ends in mid-sentence: screenLine follows directly and finishes it with the directory's name.
constexpr std::string_view intro =
    "\n"
    "A full-screen menu for the backups and restores of the SAVANTOR tool in\n";

constexpr std::string_view keys =
    "\n"
    "Keys:\n"
    "  1  full backup of drive C:\n"
    "  2  daily backup, leaving the archive bits alone\n"
    "  3  incremental backup, added to the last full backup\n"
    "  4  restore of drive C:\n"
    "  5  end of the menu\n";

constexpr std::string_view helpAndVersion =
    "\n"
    "Options:\n"
    "  -h, --help        show this help and end\n"
    "  -V, --version     show the version and end\n";

// Kept apart from helpAndVersion so that a platform's ownOptions can stand between the two.
constexpr std::string_view jobOptions =
    "  --job JOB         run one job without the menu and end: JOB is 1 to 4, or\n"
    "                    full, daily, incremental or restore\n"
    "  --wait[=SECONDS]  with --job: wait for another job to end, for ever or at\n"
    "                    most SECONDS, instead of ending at once\n";

constexpr std::string_view scheduledJobs =
    "\n"
    "Scheduled jobs (--job) draw nothing and read no key: the tool's output goes\n"
    "to standard output, and the job is logged as from the menu. The status is\n"
    "the tool's; that of a failed setup copy; 75 when another job is running in\n"
    "the tool directory; 1 when the job is refused or cannot start; 2 for a\n"
    "usage error.\n";

}  // namespace

std::string helpText(const HelpWords& words) {
  std::string text;
  // The environment and manual pieces bring no blank line of their own, so a "\n" goes before
  // each; it is wrapped as a string_view because the list's elements must share one type.
  for (const std::string_view part :
       {words.usage, intro, words.screenLine, keys, words.otherKeys, helpAndVersion, words.ownOptions, jobOptions,
        scheduledJobs, words.jobStarter, std::string_view("\n"), words.environment, std::string_view("\n"),
        words.manual}) {
    text += part;
  }
  return text;
}

std::string versionText() { return "svmenu " + std::string(version) + "\n"; }

// The word as given, its control characters escaped (as every host text on
// standard error is).
std::string unknownOptionMessage(std::string_view word) {
  return "svmenu: unknown option '" + escapeControls(word) + "'";
}

}  // namespace svmenu
