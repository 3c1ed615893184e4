#pragma once
// The menu's three settings, decided once at the start
// (posix/login/settings_order.h says in which order): the host directory of
// drive C (SVMENU_DRIVE_C), the command interpreter (COMSPEC) and the
// tool's search path (PATH), each with where it came from.
//
// The host takes them from here. The process environment is not changed to
// say them: it stays as the menu was started with it, and each child gets
// an environment built from these values (posix/login/job_environment.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace svmenu {

// The names under which the environment and the settings file give them,
// and under which a job's environment says them.
inline constexpr std::string_view driveCName = "SVMENU_DRIVE_C";
inline constexpr std::string_view comspecName = "COMSPEC";
inline constexpr std::string_view pathName = "PATH";

// The administrator's settings file (posix/login/settings_file.h), which a
// value of origin `file` came from.
inline constexpr std::string_view settingsFilePath = "/etc/svmenu.conf";

enum class SettingOrigin {
  environment,  // the environment the menu was started with
  file,         // the settings file, on `line`
  byDefault,    // neither: the menu's own
};

struct Setting {
  std::string value;
  SettingOrigin origin = SettingOrigin::byDefault;
  std::size_t line = 0;  // the file's line (from 1) for a value of the file
  // The file that was read, for a value of the file.
  std::string file = std::string(settingsFilePath);
  bool operator==(const Setting&) const = default;
};

// Where the value of the setting `name` came from, as the host's reports
// name it: "from SVMENU_DRIVE_C in /etc/svmenu.conf line 3", "from
// SVMENU_DRIVE_C in the environment", "by default".
std::string settingSource(std::string_view name, const Setting& setting);

// The same, as a check's line names it after the value: ", from
// /etc/svmenu.conf line 3", ", from the environment", ", by default".
std::string settingOriginText(const Setting& setting);

// Drive C and where it came from: "drive C: from SVMENU_DRIVE_C in
// /etc/svmenu.conf line 3", "drive C: / by default".
std::string driveCSource(const Setting& driveC);

struct MenuSettings {
  Setting driveC{"/"};             // never empty; absolute once settled
  std::optional<Setting> comspec;  // none: the svcmd beside svmenu
  std::optional<Setting> path;     // none: no PATH of the menu's
  bool operator==(const MenuSettings&) const = default;
};

// PATH's value as the settings give it to every job, if they give one.
inline std::optional<std::string> searchPathOf(const MenuSettings& settings) {
  if (settings.path) return settings.path->value;
  return std::nullopt;
}

}  // namespace svmenu
