#include "posix/login/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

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
  return parseSettings(text, path);
}

}  // namespace svmenu
