#include "posix/login/settings_order.h"

#include <unistd.h>

#include <initializer_list>
#include <optional>

#include "base/fatal_error.h"
#include "posix/account_entry.h"
#include "posix/command_interpreter.h"
#include "posix/drive_mapping.h"
#include "posix/environment.h"
#include "posix/login/job_environment.h"

namespace svmenu {

namespace {

// The environment's value of `name` where it counts: outside a login only,
// and an empty one only where `emptyCounts`.
std::optional<Setting> environmentSetting(bool login, const std::vector<std::string>& environment,
                                          std::string_view name, bool emptyCounts) {
  if (login) return std::nullopt;
  auto value = firstValue(environment, name);
  if (!value || (value->empty() && !emptyCounts)) return std::nullopt;
  return Setting{std::move(*value), SettingOrigin::environment};
}

// The first source that has a value.
std::optional<Setting> firstOf(std::initializer_list<std::optional<Setting>> sources) {
  for (const std::optional<Setting>& source : sources) {
    if (source) return source;
  }
  return std::nullopt;
}

// The bundled interpreter's path for COMSPEC; where the running program
// cannot be found, none, and starting the interpreter reports it later.
std::string bundledPath(const std::string& ownPath) {
  try {
    return bundledInterpreter(ownPath);
  } catch (const FatalError&) {
    return {};
  }
}

}  // namespace

MenuSettings resolveSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment) {
  // One order for both kinds of start: the environment (which a login's
  // does not give), the file, the default.
  const std::optional<Setting> loginPath =
      login ? std::optional<Setting>(Setting{std::string(loginSearchPath)}) : std::nullopt;
  MenuSettings settings;
  settings.driveC = *firstOf({environmentSetting(login, environment, driveCName, false), file.driveC, Setting{"/"}});
  settings.comspec = firstOf({environmentSetting(login, environment, comspecName, true), file.comspec});
  settings.path = firstOf({environmentSetting(login, environment, pathName, true), file.path, loginPath});
  return settings;
}

MenuSettings anchoredSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment) {
  MenuSettings settings = resolveSettings(login, file, environment);
  settings.driveC.value = anchoredDriveC(settings.driveC.value);
  return settings;
}

SettledSettings settleSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment,
                               const std::string& ownPath) {
  MenuSettings settings = anchoredSettings(login, file, environment);
  std::vector<std::string> jobs = login ? jobEnvironment(settings, accountEntry(::getuid()), bundledPath(ownPath),
                                                         environment)
                                      : inheritedJobEnvironment(settings, environment);
  return {std::move(settings), std::move(jobs)};
}

}  // namespace svmenu
