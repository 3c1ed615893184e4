#include "posix/menu_settings.h"

namespace svmenu {

std::string settingSource(std::string_view name, const Setting& setting) {
  switch (setting.origin) {
    case SettingOrigin::environment: return "from " + std::string(name) + " in the environment";
    case SettingOrigin::file:
      return "from " + std::string(name) + " in " + std::string(settingsFilePath) + " line " +
             std::to_string(setting.line);
    case SettingOrigin::byDefault: break;
  }
  return "by default";
}

std::string driveCSource(const Setting& driveC) {
  if (driveC.origin == SettingOrigin::byDefault) return "drive C: " + driveC.value + " by default";
  return "drive C: " + settingSource(driveCName, driveC);
}

}  // namespace svmenu
