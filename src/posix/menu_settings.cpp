/*
 * Words where a setting came from, in one form that names the setting and one that follows its
 * value. Both take the file and line from one helper, and only for a value of the file.
 */
#include "posix/menu_settings.h"

namespace svmenu {

namespace {

// "/etc/svmenu.conf line 3".
std::string fileLine(const Setting& setting) { return setting.file + " line " + std::to_string(setting.line); }

}  // namespace

std::string settingSource(std::string_view name, const Setting& setting) {
  switch (setting.origin) {
    case SettingOrigin::environment: return "from " + std::string(name) + " in the environment";
    case SettingOrigin::file: return "from " + std::string(name) + " in " + fileLine(setting);
    // Leaves the switch for the return below it.
    case SettingOrigin::byDefault: break;
  }
  return "by default";
}

std::string settingOriginText(const Setting& setting) {
  switch (setting.origin) {
    case SettingOrigin::environment: return ", from the environment";
    case SettingOrigin::file: return ", from " + fileLine(setting);
    case SettingOrigin::byDefault: break;
  }
  return ", by default";
}

std::string driveCSource(const Setting& driveC) {
  // Only the default shows its value; the other origins name their source instead.
  if (driveC.origin == SettingOrigin::byDefault) return "drive C: " + driveC.value + " by default";
  return "drive C: " + settingSource(driveCName, driveC);
}

}  // namespace svmenu
