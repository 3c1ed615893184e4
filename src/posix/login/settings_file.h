#pragma once
// /etc/svmenu.conf: the administrator's settings for the menu.
//
// `NAME=value` lines, with blank lines and lines whose first non-blank
// character is '#' left alone. The names are SVMENU_DRIVE_C, COMSPEC and
// PATH; the value is everything after the '=' up to the line's end, blanks
// at either end of the line dropped, nothing quoted or expanded. An empty
// value is as good as a line left out; of two lines for one name the last
// counts. The path is fixed: neither the environment nor the command line
// names another file, since at a login both belong to the account.
//
// The file must be a regular file of root's that group and others may not
// write: at a login it decides which programs the account runs. A missing
// file means the defaults.
//
// A value that cannot work is refused when the file is read, as a fault of
// its line, rather than found out in front of the operator: SVMENU_DRIVE_C
// must be an absolute path that names a directory, and COMSPEC an absolute
// path that names an executable file. (A COMSPEC that is a DOS path, such as
// C:\BIN\CMD, must be absolute too; the file it names is looked for on the
// drive C that the menu then uses, when a job starts.)
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "posix/menu_settings.h"

namespace svmenu {

// settingsFilePath, "/etc/svmenu.conf", is in posix/menu_settings.h.

// Each with the line it was read from (origin file).
struct FileSettings {
  std::optional<Setting> driveC;   // SVMENU_DRIVE_C
  std::optional<Setting> comspec;  // COMSPEC
  std::optional<Setting> path;     // PATH
  bool operator==(const FileSettings&) const = default;
};

// Why the file cannot be used: the one line the menu writes to standard
// error before it ends with status 1, naming the file, the line (where
// one is at fault) and the fault.
struct SettingsFault {
  std::string message;
  bool operator==(const SettingsFault&) const = default;
};

using SettingsRead = std::variant<FileSettings, SettingsFault>;

// The settings in `text`; `fileName` names the file in a fault's message.
SettingsRead parseSettings(std::string_view text, std::string_view fileName);

// A value of the file that cannot work, and why: "a relative path", "no
// such directory", "not a directory", "no such file", "not an executable
// file", or the system's reason where the path cannot be looked at.
struct UnusableValue {
  std::string_view name;  // SVMENU_DRIVE_C or COMSPEC
  Setting setting;        // its value and its line
  std::string why;
  bool operator==(const UnusableValue&) const = default;
};

// The values of `settings` that cannot work, in the order of their lines,
// looked at with this process's rights (at a login, the account's).
std::vector<UnusableValue> unusableValues(const FileSettings& settings);

// "line 3: SVMENU_DRIVE_C=srv/dos/c: a relative path", as a fault's message
// names it after the file.
std::string unusableValueText(const UnusableValue& unusable);

// Everything that is wrong with the file at `path`, for a check that lists
// it all (readSettingsFile stops at the first): its own faults ("not a
// regular file", "not owned by root", "writable by group or others",
// "cannot be read: REASON"), its first malformed line ("line 2: unknown name
// 'X'"), and the values that cannot work. A file that is no regular file is
// not read, nor one that cannot be; a malformed line leaves no settings.
struct SettingsInspection {
  bool missing = false;  // no such file: the defaults
  uid_t owner = 0;
  mode_t mode = 0;  // the permission bits
  std::vector<std::string> fileFaults;
  std::optional<std::string> lineFault;
  FileSettings settings;
  std::vector<UnusableValue> unusable;
};
SettingsInspection inspectSettingsFile(const std::string& path);

// Reads the file at `path` (settingsFilePath but in tests): missing, the
// defaults; not root's, writable by group or others, not a regular file,
// unreadable, malformed, or with a value that cannot work, a fault (the
// first of them).
SettingsRead readSettingsFile(const std::string& path);

}  // namespace svmenu
