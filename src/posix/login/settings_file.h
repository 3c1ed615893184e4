#pragma once
// /etc/svmenu.conf: the administrator's settings for the menu.
//
// `NAME=value` lines, with blank lines and lines whose first non-blank
// character is '#' left alone. The names are SVMENU_DRIVE_C, COMSPEC and
// PATH; the value is everything after the '=' up to the line's end, blanks
// at either end of the line dropped, nothing quoted or expanded. A remark
// has a line of its own: blanks and a '#' after a value are refused, since
// the value would otherwise end with the remark (a '#' with no blank before
// it is part of the value). An empty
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

// Each with the file and the line it was read from (origin file).
struct FileSettings {
  std::optional<Setting> driveC;   // SVMENU_DRIVE_C
  std::optional<Setting> comspec;  // COMSPEC
  std::optional<Setting> path;     // PATH
  bool operator==(const FileSettings&) const = default;
};

// Why the file, or a line or a value of it, cannot be used: a kind, and
// the facts its texts need. Made by the rules below, worded only by the
// text functions after them.
enum class SettingsFaultKind {
  // the file itself (`error` for cannotRead; `owner` and `mode` as found)
  cannotRead,
  notARegularFile,
  notOwnedByRoot,
  writableByOthers,  // by group or others
  // a line (`line`; `name` for unknownName)
  nulByte,
  notNameValue,
  unknownName,
  remarkAfterValue,  // blanks and a '#' after the value
  // a value that cannot work (`line`, `name` and `value`; `error` for cannotLookAt)
  relativePath,
  noSuchDirectory,
  notADirectory,
  noSuchFile,
  notAnExecutableFile,
  cannotLookAt,
};

struct SettingsFault {
  SettingsFaultKind kind;
  std::string file;
  std::size_t line = 0;
  std::string name;
  std::string value;
  int error = 0;
  uid_t owner = 0;
  mode_t mode = 0;  // the permission bits
  bool operator==(const SettingsFault&) const = default;
};

// What is wrong, after the file's name: "not owned by root", "line 2:
// unknown name 'X'", "line 3: SVMENU_DRIVE_C=srv/dos/c: a relative path",
// "line 4: a remark after the value: put remarks on lines of their own".
std::string settingsFaultWhat(const SettingsFault& fault);

// The line that stops the menu, on standard error after "svmenu: " and in
// the job log: "/etc/svmenu.conf: " and what is wrong.
std::string settingsFaultText(const SettingsFault& fault);

// The check's line: the file, what is wrong, that the menu does not start,
// and what to change ("... (owner uid 1000, mode 0644), so the menu does not
// start: chown root:root /etc/svmenu.conf").
std::string settingsFaultCheckText(const SettingsFault& fault);

// Whether the fault leaves no settings to know: the file could not be read,
// or a line of it could not.
bool leavesNoSettings(const SettingsFault& fault);

using SettingsRead = std::variant<FileSettings, SettingsFault>;

// The settings in `text`; `fileName` names the file in a fault and in the
// settings' origin.
SettingsRead parseSettings(std::string_view text, std::string_view fileName);

// The values of `settings` that cannot work (SVMENU_DRIVE_C must be an
// absolute path that names a directory, COMSPEC an absolute path that names
// an executable file), in the order of their lines, looked at with this
// process's rights (at a login, the account's).
std::vector<SettingsFault> unusableValues(const FileSettings& settings);

// Everything that is wrong with the file at `path`, for a check that lists
// it all (readSettingsFile stops at the first): its own faults, its first
// malformed line, and the values that cannot work. A file that is no
// regular file is not read, nor one that cannot be; a malformed line leaves
// no settings.
struct SettingsInspection {
  bool missing = false;  // no such file: the defaults
  uid_t owner = 0;
  mode_t mode = 0;  // the permission bits
  std::vector<SettingsFault> faults;  // in that order
  FileSettings settings;
};
SettingsInspection inspectSettingsFile(const std::string& path);

// Reads the file at `path` (settingsFilePath but in tests): missing, the
// defaults; not root's, writable by group or others, not a regular file,
// unreadable, malformed, or with a value that cannot work, a fault (the
// first of them).
SettingsRead readSettingsFile(const std::string& path);

}  // namespace svmenu
