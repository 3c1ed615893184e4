#pragma once
// The menu's entries, each in one row: what the main menu shows, what its
// job runs in the tool's directory, and what the job log and --job call it.
// The main menu, the prompt's keys, the end choice, the job rows, the log's
// job names and the words --job takes are all read from here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "menu/joined_text.h"

namespace svmenu {

// The backup tool's directory, where every job's commands run, and the file
// that every setup copy writes there, which the tool reads when it starts.
inline constexpr FixedText toolDirectoryText = "C:\\SAVANTOR";
inline constexpr FixedText setupTargetText = "STARTUP.SV";
inline constexpr std::string_view toolDirectory = toolDirectoryText.view();
inline constexpr std::string_view setupTargetName = setupTargetText.view();

// The command that puts a job's setup file in place: "COPY FULL.SV STARTUP.SV".
template <FixedText setupFile>
inline constexpr std::string_view setupCopyOf = joinedText<"COPY ", setupFile, " ", setupTargetText>;

struct MenuEntry {
  std::int16_t number;          // shown before the text, and the key that picks it
  std::string_view text;        // as shown, its four trailing blanks included
  std::string_view setupCopy;   // the job's two commands; none for the end entry
  std::string_view toolCommand;
  std::string_view logName;     // the job's name in the job log
  std::string_view jobName;     // the word that names the job to --job, as well as its number
};

inline constexpr std::array<MenuEntry, 5> menuEntryTable{{
    {1, "FULL Backup of Drive C:    ", setupCopyOf<"FULL.SV">, "BACKUP", "FULL backup", "full"},
    {2, "DAILY (don't reset archive bit)    ", setupCopyOf<"DAILY.SV">, "BACKUP", "DAILY backup", "daily"},
    {3, "INCREMENTAL (append to last FULL backup)    ", setupCopyOf<"INCR.SV">, "BACKUP", "INCREMENTAL backup",
     "incremental"},
    {4, "RESTORE Drive C:    ", setupCopyOf<"RESTORE.SV">, "RESTORE", "RESTORE", "restore"},
    {5, "End -- Quit to DOS    ", {}, {}, {}, {}},
}};

// The setup file that an entry's setup copy reads, "FULL.SV" for
// "COPY FULL.SV STARTUP.SV"; empty for the end entry.
constexpr std::string_view setupFileOf(const MenuEntry& entry) {
  std::string_view command = entry.setupCopy;
  const auto first = command.find(' ');
  if (first == std::string_view::npos) return {};
  command.remove_prefix(first + 1);
  return command.substr(0, command.find(' '));
}

// The last entry ends the program; it alone runs no job.
inline constexpr std::int16_t endChoice = menuEntryTable.back().number;

namespace entryTableRules {

constexpr bool numberedFromOneInOrder() {
  for (std::size_t i = 0; i < menuEntryTable.size(); ++i) {
    if (menuEntryTable[i].number != static_cast<std::int16_t>(i + 1)) return false;
  }
  return true;
}

constexpr bool onlyTheLastRunsNoJob() {
  for (std::size_t i = 0; i < menuEntryTable.size(); ++i) {
    const MenuEntry& entry = menuEntryTable[i];
    const bool runsJob = !entry.setupCopy.empty() && !entry.toolCommand.empty() && !entry.logName.empty() &&
                         !entry.jobName.empty();
    const bool runsNothing =
        entry.setupCopy.empty() && entry.toolCommand.empty() && entry.logName.empty() && entry.jobName.empty();
    if (i + 1 < menuEntryTable.size() ? !runsJob : !runsNothing) return false;
  }
  return true;
}

}  // namespace entryTableRules

// The main menu numbers the entries as it reads them, and the prompt takes
// one key per entry: the numbers are 1, 2, 3 ... in order, each one digit.
static_assert(entryTableRules::numberedFromOneInOrder());
static_assert(menuEntryTable.size() <= 9, "each entry is picked by a single digit key");
static_assert(entryTableRules::onlyTheLastRunsNoJob(),
              "every entry but the last has both commands, a log name and a job name; the last has none");

}  // namespace svmenu
