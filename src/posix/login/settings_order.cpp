#include "posix/login/settings_order.h"

#include <stdlib.h>
#include <unistd.h>

#include "base/fatal_error.h"
#include "posix/command_interpreter.h"
#include "posix/environment.h"
#include "posix/login/job_environment.h"

namespace svmenu {

namespace {

// Replaces the whole process environment by `entries`.
void replaceEnvironment(const std::vector<std::string>& entries) {
  ::clearenv();
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
  }
}

// Sets `name` where the environment does not say `value` already.
void say(const std::vector<std::string>& environment, const char* name, const std::optional<std::string>& value) {
  if (value && firstValue(environment, name) != value) ::setenv(name, value->c_str(), 1);
}

// The bundled interpreter's path for COMSPEC; where the running program
// cannot be found, none, and starting the interpreter reports it later.
std::string bundledPath() {
  try {
    return bundledInterpreter();
  } catch (const FatalError&) {
    return {};
  }
}

}  // namespace

MenuSettings resolveSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment) {
  MenuSettings settings;
  settings.login = login;
  if (login) {
    settings.driveC = file.driveC.value_or("/");
    settings.comspec = file.comspec;
    settings.path = file.path.value_or(std::string(loginSearchPath));
    return settings;
  }
  const auto drive = firstValue(environment, "SVMENU_DRIVE_C");
  settings.driveC = drive && !drive->empty() ? *drive : file.driveC.value_or("/");
  const auto comspec = firstValue(environment, "COMSPEC");
  settings.comspec = comspec ? comspec : file.comspec;
  const auto path = firstValue(environment, "PATH");
  settings.path = path ? path : file.path;
  return settings;
}

std::optional<SettingsFault> settleSettings(bool login) {
  const SettingsRead read = readSettingsFile(std::string(settingsFilePath));
  if (const auto* fault = std::get_if<SettingsFault>(&read)) return *fault;
  const FileSettings& file = std::get<FileSettings>(read);
  const std::vector<std::string> environment = environmentEntries();
  if (login) {
    const MenuSettings settings = resolveSettings(true, file, environment);
    replaceEnvironment(jobEnvironment(settings, accountEntry(::getuid()), bundledPath(), environment));
    return std::nullopt;
  }
  // Where the environment decided, it says so already; an unset or empty
  // drive that stays "/" needs no entry either.
  const MenuSettings settings = resolveSettings(false, file, environment);
  const auto drive = firstValue(environment, "SVMENU_DRIVE_C");
  if (!(settings.driveC == "/" && (!drive || drive->empty()))) say(environment, "SVMENU_DRIVE_C", settings.driveC);
  say(environment, "COMSPEC", settings.comspec);
  say(environment, "PATH", settings.path);
  return std::nullopt;
}

}  // namespace svmenu
