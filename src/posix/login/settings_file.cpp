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

SettingsFault lineFault(std::string_view fileName, std::size_t number, std::string_view what) {
  return fault(fileName, "line " + std::to_string(number) + ": " + std::string(what));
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

SettingsRead parseSettings(std::string_view text, std::string_view fileName) {
  FileSettings settings;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.find('\0') != std::string_view::npos) return lineFault(fileName, number, "a NUL byte");
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      return lineFault(fileName, number, "not a NAME=value line");
    }
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    std::optional<Setting>* slot = nullptr;
    if (name == driveCName) slot = &settings.driveC;
    if (name == comspecName) slot = &settings.comspec;
    if (name == pathName) slot = &settings.path;
    if (slot == nullptr) return lineFault(fileName, number, "unknown name '" + std::string(name) + "'");
    if (value.empty()) {
      slot->reset();
    } else {
      *slot = Setting{std::string(value), SettingOrigin::file, number};
    }
  }
  return settings;
}

SettingsRead readSettingsFile(const std::string& path) {
  const auto failed = [&path](std::string_view what, int error) {
    return fault(path, std::string(what) + ": " + std::strerror(error));
  };
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) return FileSettings{};
    return failed("cannot be read", errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return failed("cannot be read", errno);
  if (!S_ISREG(info.st_mode)) return fault(path, "not a regular file");
  if (info.st_uid != 0) return fault(path, "not owned by root");
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return fault(path, "writable by group or others");
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed("cannot be read", errno);
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  SettingsRead read = parseSettings(text, path);
  if (const auto* settings = std::get_if<FileSettings>(&read)) {
    const std::vector<UnusableValue> unusable = unusableValues(*settings);
    if (!unusable.empty()) return fault(path, unusableValueText(unusable.front()));
  }
  return read;
}

}  // namespace svmenu
