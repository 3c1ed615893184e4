/*
 * Builds the list of NAME=VALUE entries for a job in one of two ways. For a login it starts from
 * an empty list, adds the account's and the settings' entries, and lets through from the old
 * environment only terminal, locale and zone values that pass the tests here. Outside a login it
 * copies the environment and fills in the settings that differ from it. Both take the first entry
 * of a name as the one that counts, and neither changes the environment passed in.
 */
#include "posix/login/job_environment.h"

#include <algorithm>
#include <set>

#include "posix/environment.h"

namespace svmenu {

namespace {

bool isLocaleName(std::string_view name) { return name == "LANG" || name.starts_with("LC_"); }

// Looks for the two dots anywhere, so "a..b" is refused as well as "../b".
bool holdsParentStep(std::string_view value) { return value.find("..") != std::string_view::npos; }

std::string entry(std::string_view name, std::string_view value) {
  std::string text(name);
  text += '=';
  text += value;
  return text;
}

// Says the setting in `entries` where they do not say it already and it is
// not a default.
void fillIn(std::vector<std::string>& entries, std::string_view name, const std::optional<Setting>& setting) {
  if (!setting || setting->origin == SettingOrigin::byDefault) return;
  // An equal value is left alone, so the list keeps its entry and its order.
  if (firstValue(entries, name) == setting->value) return;
  // Finds the entry that firstValue reads. Replacing a later duplicate, or adding at the end,
  // would leave the old value in force.
  const auto named = std::find_if(entries.begin(), entries.end(),
                                  [name](const std::string& existing) { return entryName(existing) == name; });
  if (named != entries.end()) {
    *named = entry(name, setting->value);
  } else {
    entries.push_back(entry(name, setting->value));
  }
}

}  // namespace

bool namesLocale(std::string_view value) {
  // "de_DE.UTF-8" and an empty value pass; "./de" fails for its '/'.
  return value.find('/') == std::string_view::npos && !value.starts_with(':') && !holdsParentStep(value);
}

bool namesTerminalType(std::string_view value) {
  if (value.empty() || value.size() > 64) return false;
  // The ranges are spelled out so that the current locale has no say in what counts as a letter.
  return std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '+' || c == '-';
  });
}

std::optional<std::string> terminalTypeLeftOut(const std::vector<std::string>& environment) {
  std::optional<std::string> type = firstValue(environment, "TERM");
  if (!type || namesTerminalType(*type)) return std::nullopt;
  return type;
}

bool namesZone(std::string_view value) {
  // Unlike a locale, a zone may have '/' inside it: "Europe/Berlin" passes, "/etc/localtime" does
  // not.
  return !value.starts_with(':') && !value.starts_with('/') && !holdsParentStep(value);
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
  if (settings.path) entries.push_back(entry(pathName, settings.path->value));
  if (settings.comspec || !bundledInterpreter.empty()) {
    entries.push_back(entry(comspecName, settings.comspec ? settings.comspec->value : bundledInterpreter));
  }
  entries.push_back(entry(driveCName, settings.driveC.value));

  // Holds views into `environment`, which does not change while the loop runs.
  std::set<std::string_view> seen;
  for (const std::string& entry : environment) {
    const std::string_view name = entryName(entry);
    // A name is marked as seen before its value is tested. With "TERM=a/b" followed by
    // "TERM=xterm" the first is refused and the second skipped, so the job gets no TERM, in step
    // with what terminalTypeLeftOut reports.
    if (name.empty() || !seen.insert(name).second) continue;
    const std::string_view value = std::string_view(entry).substr(name.size() + 1);
    if ((name == "TERM" && namesTerminalType(value)) || (isLocaleName(name) && namesLocale(value)) ||
        (name == "TZ" && namesZone(value))) {
      entries.push_back(entry);
    }
  }
  return entries;
}

std::vector<std::string> inheritedJobEnvironment(const MenuSettings& settings,
                                                 const std::vector<std::string>& environment) {
  std::vector<std::string> entries = environment;
  // With "/" the list stays as it is, so an empty SVMENU_DRIVE_C entry in it is kept and not
  // rewritten.
  if (settings.driveC.value != "/") fillIn(entries, driveCName, settings.driveC);
  fillIn(entries, comspecName, settings.comspec);
  fillIn(entries, pathName, settings.path);
  return entries;
}

}  // namespace svmenu
