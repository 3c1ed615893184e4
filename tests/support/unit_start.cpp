/*
 * Turns unit file text into a command, an account and an environment, then runs that command as a
 * detached process. The texts are read in the order given into one UnitStart, where a later
 * command, user or group replaces an earlier one while Environment= assignments pile up. Starting
 * then layers the environment: fixed entries, the account's, and last the unit's own, each
 * replacing entries of the same name. The checks here throw before the process is started.
 */
#include "support/unit_start.h"

#include <grp.h>
#include <pwd.h>

#include <sstream>
#include <stdexcept>

namespace svmenu::testing {

namespace {

// Debian 12's systemd: the default search path of its system services.
constexpr std::string_view servicePath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

std::vector<std::string> words(const std::string& value) {
  std::istringstream in(value);
  std::vector<std::string> all;
  for (std::string word; in >> word;) all.push_back(word);
  return all;
}

// The value with %i replaced; any other specifier or a quote is beyond what
// these tests need.
std::string expanded(const std::string& value, std::string_view instance) {
  if (value.find_first_of("\"'\\") != std::string::npos) throw std::runtime_error("a quoted unit value: " + value);
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      text += value[i];
      continue;
    }
    // The bounds check makes a lone % at the end of the value throw below, as %% does. With
    // instance "a", "job-%i" becomes "job-a"; the inserted text is not scanned again, so a %
    // inside the instance stays as it is.
    if (i + 1 < value.size() && value[i + 1] == 'i') {
      text += instance;
      ++i;
      continue;
    }
    throw std::runtime_error("a specifier other than %i: " + value);
  }
  return text;
}

// Sets an entry, in place of one of the same name.
void setEntry(EnvChanges& environment, const std::string& name, const std::string& value) {
  for (auto& [entryName, entryValue] : environment) {
    if (entryName == name) {
      entryValue = value;
      return;
    }
  }
  environment.emplace_back(name, value);
}

}  // namespace

UnitStart readUnitStart(const std::vector<std::string>& texts, std::string_view instance) {
  UnitStart unit;
  for (const std::string& text : texts) {
    std::istringstream in(text);
    // Starts empty for each text, so a drop-in needs its own [Service] header before its settings
    // count.
    std::string section;
    for (std::string line; std::getline(in, line);) {
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == '#' || line[first] == ';') continue;
      line = line.substr(first);
      if (line.front() == '[') {
        section = line;
        continue;
      }
      if (section != "[Service]") continue;
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) throw std::runtime_error("a unit line with no '=': " + line);
      const std::string key = line.substr(0, equals);
      // Expanded before the key is looked at, so a quote or an unsupported specifier throws even
      // in a [Service] setting that is otherwise ignored.
      const std::string value = expanded(line.substr(equals + 1), instance);
      if (key == "ExecStart") {
        // An empty value passes and clears the command, which lets a drop-in write "ExecStart="
        // and then a new command; a second non-empty one without that reset throws.
        if (!value.empty() && !unit.command.empty()) throw std::runtime_error("a second ExecStart=: " + line);
        unit.command = words(value);
      } else if (key == "User") {
        unit.user = value;
      } else if (key == "Group") {
        unit.group = value;
      } else if (key == "Environment") {
        for (const std::string& assignment : words(value)) {
          // Splits at the first '=', so "A=x=y" sets A to "x=y".
          const std::size_t at = assignment.find('=');
          if (at == std::string::npos) throw std::runtime_error("an Environment= word with no '=': " + line);
          unit.environment.emplace_back(assignment.substr(0, at), assignment.substr(at + 1));
        }
      }
    }
  }
  return unit;
}

std::unique_ptr<DetachedRun> startUnit(const UnitStart& unit) {
  if (unit.command.empty()) throw std::runtime_error("the unit has no ExecStart=");
  EnvChanges environment{{"PATH", std::string(servicePath)}, {"INVOCATION_ID", "5f1e0c2a9b8d4e7f8a6b3c2d1e0f9a8b"}};
  DetachedStart start;
  start.freshEnvironment = true;
  start.workingDirectory = "/";
  if (unit.user) {
    const passwd* account = ::getpwnam(unit.user->c_str());
    if (account == nullptr) throw std::runtime_error("no user " + *unit.user);
    gid_t gid = account->pw_gid;
    if (unit.group) {
      const group* named = ::getgrnam(unit.group->c_str());
      if (named == nullptr) throw std::runtime_error("no group " + *unit.group);
      gid = named->gr_gid;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // A negative result means the account has more than 64 groups; count then holds the number
    // needed, and the call is repeated with that much room.
    if (::getgrouplist(account->pw_name, gid, groups.data(), &count) < 0) {
      groups.resize(static_cast<std::size_t>(count));
      ::getgrouplist(account->pw_name, gid, groups.data(), &count);
    }
    // On success count is the number of groups found, so the unused zero entries, which would mean
    // root's group, are cut off.
    groups.resize(static_cast<std::size_t>(count));
    start.account = DetachedStart::Account{account->pw_uid, gid, groups};
    setEntry(environment, "HOME", account->pw_dir);
    setEntry(environment, "USER", account->pw_name);
    setEntry(environment, "LOGNAME", account->pw_name);
    setEntry(environment, "SHELL", account->pw_shell);
  }
  // Comes last so that the unit can override PATH or HOME, and the later of two assignments to one
  // name wins.
  for (const auto& [name, value] : unit.environment) setEntry(environment, name, value.value_or(""));
  return std::make_unique<DetachedRun>(unit.command, environment, std::string(), start);
}

}  // namespace svmenu::testing
