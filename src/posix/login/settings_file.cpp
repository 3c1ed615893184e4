#include "posix/login/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/dos_names.h"
#include "posix/file_descriptor.h"

namespace svmenu {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

SettingsFault fault(std::string_view fileName, std::string_view what) {
  return {"svmenu: " + std::string(fileName) + ": " + std::string(what)};
}

// Why drive C's value cannot work, if it cannot.
std::optional<std::string> driveCFault(const std::string& value) {
  if (!value.starts_with('/')) return "a relative path";
  struct stat info {};
  if (::stat(value.c_str(), &info) != 0) {
    if (errno == ENOENT) return "no such directory";
    if (errno == ENOTDIR) return "not a directory";
    return std::string(std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) return "not a directory";
  return std::nullopt;
}

// Whether a DOS path is taken from the root of its drive ("C:\X", "\X").
bool isAbsoluteDosPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  return !path.empty() && (path.front() == '\\' || path.front() == '/');
}

// Why the interpreter's value cannot work, if it cannot.
std::optional<std::string> comspecFault(const std::string& value) {
  if (isDosPath(value)) {
    if (!isAbsoluteDosPath(value)) return "a relative path";
    return std::nullopt;
  }
  if (!value.starts_with('/')) return "a relative path";
  struct stat info {};
  if (::stat(value.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such file";
    return std::string(std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, value.c_str(), X_OK, AT_EACCESS) != 0)
    return "not an executable file";
  return std::nullopt;
}

}  // namespace

std::vector<UnusableValue> unusableValues(const FileSettings& settings) {
  std::vector<UnusableValue> unusable;
  if (settings.driveC) {
    if (auto why = driveCFault(settings.driveC->value)) unusable.push_back({driveCName, *settings.driveC, *why});
  }
  if (settings.comspec) {
    if (auto why = comspecFault(settings.comspec->value)) unusable.push_back({comspecName, *settings.comspec, *why});
  }
  std::stable_sort(unusable.begin(), unusable.end(),
                   [](const UnusableValue& a, const UnusableValue& b) { return a.setting.line < b.setting.line; });
  return unusable;
}

std::string unusableValueText(const UnusableValue& unusable) {
  return "line " + std::to_string(unusable.setting.line) + ": " + std::string(unusable.name) + "=" +
         unusable.setting.value + ": " + unusable.why;
}

namespace {

// The settings of `text`, or the first malformed line's fault ("line 2: not
// a NAME=value line").
std::variant<FileSettings, std::string> parseLines(std::string_view text) {
  const auto lineFault = [](std::size_t number, std::string_view what) {
    return "line " + std::to_string(number) + ": " + std::string(what);
  };
  FileSettings settings;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.find('\0') != std::string_view::npos) return lineFault(number, "a NUL byte");
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) return lineFault(number, "not a NAME=value line");
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    std::optional<Setting>* slot = nullptr;
    if (name == driveCName) slot = &settings.driveC;
    if (name == comspecName) slot = &settings.comspec;
    if (name == pathName) slot = &settings.path;
    if (slot == nullptr) return lineFault(number, "unknown name '" + std::string(name) + "'");
    if (value.empty()) {
      slot->reset();
    } else {
      *slot = Setting{std::string(value), SettingOrigin::file, number};
    }
  }
  return settings;
}

}  // namespace

SettingsRead parseSettings(std::string_view text, std::string_view fileName) {
  auto parsed = parseLines(text);
  if (auto* what = std::get_if<std::string>(&parsed)) return fault(fileName, *what);
  return std::get<FileSettings>(std::move(parsed));
}

SettingsInspection inspectSettingsFile(const std::string& path) {
  SettingsInspection inspection;
  const auto failed = [&inspection](int error) {
    inspection.fileFaults.push_back("cannot be read: " + std::string(std::strerror(error)));
    return inspection;
  };
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) {
      inspection.missing = true;
      return inspection;
    }
    return failed(errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return failed(errno);
  inspection.owner = info.st_uid;
  inspection.mode = info.st_mode & 07777;
  if (!S_ISREG(info.st_mode)) {
    inspection.fileFaults.emplace_back("not a regular file");
    return inspection;
  }
  if (info.st_uid != 0) inspection.fileFaults.emplace_back("not owned by root");
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) inspection.fileFaults.emplace_back("writable by group or others");
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(errno);
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  auto parsed = parseLines(text);
  if (auto* what = std::get_if<std::string>(&parsed)) {
    inspection.lineFault = std::move(*what);
    return inspection;
  }
  inspection.settings = std::get<FileSettings>(std::move(parsed));
  inspection.unusable = unusableValues(inspection.settings);
  return inspection;
}

SettingsRead readSettingsFile(const std::string& path) {
  const SettingsInspection inspection = inspectSettingsFile(path);
  if (!inspection.fileFaults.empty()) return fault(path, inspection.fileFaults.front());
  if (inspection.lineFault) return fault(path, *inspection.lineFault);
  if (!inspection.unusable.empty()) return fault(path, unusableValueText(inspection.unusable.front()));
  return inspection.settings;
}

}  // namespace svmenu
