#include "posix/login/job_environment.h"

#include <set>

#include "posix/environment.h"

namespace svmenu {

namespace {

bool isLocaleOrZoneName(std::string_view name) {
  return name == "LANG" || name == "TZ" || name.starts_with("LC_");
}

}  // namespace

bool namesLocaleOrZone(std::string_view value) {
  return !value.starts_with('/') && value.find("..") == std::string_view::npos;
}

std::vector<std::string> jobEnvironment(const MenuSettings& settings, const std::optional<AccountEntry>& account,
                                        const std::string& bundledInterpreter,
                                        const std::vector<std::string>& environment) {
  std::vector<std::string> entries;
  if (account) {
    entries.push_back("HOME=" + account->home);
    entries.push_back("USER=" + account->name);
    entries.push_back("LOGNAME=" + account->name);
    entries.push_back("SHELL=" + account->shell);
  }
  if (settings.path) entries.push_back("PATH=" + *settings.path);
  if (settings.comspec || !bundledInterpreter.empty()) {
    entries.push_back("COMSPEC=" + settings.comspec.value_or(bundledInterpreter));
  }
  entries.push_back("SVMENU_DRIVE_C=" + settings.driveC);

  std::set<std::string_view> seen;
  for (const std::string& entry : environment) {
    const std::string_view name = entryName(entry);
    if (name.empty() || !seen.insert(name).second) continue;
    if (name == "TERM") {
      entries.push_back(entry);
    } else if (isLocaleOrZoneName(name) && namesLocaleOrZone(std::string_view(entry).substr(name.size() + 1))) {
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace svmenu
