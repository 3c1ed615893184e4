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
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "posix/menu_settings.h"

namespace svmenu {

inline constexpr std::string_view settingsFilePath = "/etc/svmenu.conf";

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

// Reads the file at `path` (settingsFilePath but in tests): missing, the
// defaults; not root's, writable by group or others, not a regular file,
// unreadable or malformed, a fault.
SettingsRead readSettingsFile(const std::string& path);

}  // namespace svmenu
