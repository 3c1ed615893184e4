/*
 * Turns NAME=value text into settings or a fault, and puts faults into words. inspectSettingsFile
 * opens the file, looks at the type, owner and mode of what it opened, reads it to the end, has
 * parseLines split it and unusableValues test the values, and gathers faults on the way.
 * readSettingsFile runs the same inspection and hands on only the first fault, so the order in
 * which faults are added decides which one the menu reports. parseSettings does the line work
 * alone and looks at no path.
 */
#include "posix/login/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/dos_names.h"
#include "posix/file_descriptor.h"
#include "posix/path_faults.h"

namespace svmenu {

namespace {

using Kind = SettingsFaultKind;

// '\r' counts as a blank, so a line ended by CR LF loses its CR with the other trailing blanks.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The mask leaves four octal digits at most, so eight bytes are enough: 0644 gives "0644".
std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

bool isFileFault(Kind kind) {
  return kind == Kind::cannotRead || kind == Kind::notARegularFile || kind == Kind::notOwnedByRoot ||
         kind == Kind::writableByOthers;
}

bool isLineFault(Kind kind) {
  return kind == Kind::nulByte || kind == Kind::notNameValue || kind == Kind::unknownName ||
         kind == Kind::remarkAfterValue;
}

// Whether a value holds a remark: blanks, then a '#'.
bool holdsRemark(std::string_view value) {
  // Starts at 1 because a '#' needs a blank before it: "/srv/dos/c#1" passes. The value keeps the
  // blanks after its '=', so "PATH= # none" comes here as " # none" and is caught at index 1.
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '#' && isBlank(value[i - 1])) return true;
  }
  return false;
}

// Why drive C's value cannot work, if it cannot: it must name a directory
// (whether the account may enter it is the check's and the job's question).
std::optional<Kind> driveCFault(const std::string& value, int& error) {
  if (!value.starts_with('/')) return Kind::relativePath;
  const std::optional<PathFault> fault = directoryFault(value);
  if (!fault) return std::nullopt;
  switch (fault->kind) {
    case PathFaultKind::missing: return Kind::noSuchDirectory;
    case PathFaultKind::notADirectory: return Kind::notADirectory;
    case PathFaultKind::mayNotEnter: return std::nullopt;
    default: break;
  }
  // `error` is set for cannotLookAt alone, the one kind here whose text needs the system's reason.
  error = fault->error;
  return Kind::cannotLookAt;
}

// Whether a DOS path is taken from the root of its drive ("C:\X", "\X").
bool isAbsoluteDosPath(std::string_view path) {
  // "C:CMD" leaves "CMD", which hangs on the drive's current directory and so is not absolute;
  // "C:\BIN\CMD" leaves "\BIN\CMD", which is.
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  return !path.empty() && (path.front() == '\\' || path.front() == '/');
}

// Why the interpreter's value cannot work, if it cannot. A DOS path's file
// is looked for on drive C when a job starts.
std::optional<Kind> comspecFault(const std::string& value, int& error) {
  // Asked before the test for '/', since "C:\BIN\CMD" would fail that one. A DOS path is judged by
  // its form only.
  if (isDosPath(value)) {
    if (!isAbsoluteDosPath(value)) return Kind::relativePath;
    return std::nullopt;
  }
  if (!value.starts_with('/')) return Kind::relativePath;
  const std::optional<PathFault> fault = programFault(value);
  if (!fault) return std::nullopt;
  switch (fault->kind) {
    case PathFaultKind::missing: return Kind::noSuchFile;
    case PathFaultKind::cannotLookAt: break;
    default: return Kind::notAnExecutableFile;
  }
  error = fault->error;
  return Kind::cannotLookAt;
}

// The settings of `text`, or the first malformed line's fault.
std::variant<FileSettings, SettingsFault> parseLines(std::string_view text, std::string_view fileName) {
  const auto lineFault = [fileName](Kind kind, std::size_t number, std::string_view name = {}) {
    return SettingsFault{kind, std::string(fileName), number, std::string(name), {}, 0, 0, 0};
  };
  FileSettings settings;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // Without a line end `end` is npos, and npos + 1 would wrap to 0: nothing would be removed and
    // the loop would not finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    // Comment lines have been skipped by now, so a NUL in one does no harm. In a value it would
    // cut the path short wherever it is passed on as a C string.
    if (line.find('\0') != std::string_view::npos) return lineFault(Kind::nulByte, number);
    // The first '=' divides the line; later ones belong to the value, as in COMSPEC="/a b"=c.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) return lineFault(Kind::notNameValue, number);
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    // The name is compared as written, with case and inner blanks: "PATH =/bin" has the name "PATH
    // ", which matches none and is refused.
    std::optional<Setting>* slot = nullptr;
    if (name == driveCName) slot = &settings.driveC;
    if (name == comspecName) slot = &settings.comspec;
    if (name == pathName) slot = &settings.path;
    if (slot == nullptr) return lineFault(Kind::unknownName, number, name);
    if (holdsRemark(value)) return lineFault(Kind::remarkAfterValue, number, name);
    if (value.empty()) {
      // An empty value also undoes an earlier line: "PATH=/a" and then "PATH=" leave the path
      // unset.
      slot->reset();
    } else {
      *slot = Setting{std::string(value), SettingOrigin::file, number, std::string(fileName)};
    }
  }
  return settings;
}

}  // namespace

std::string settingsFaultWhat(const SettingsFault& fault) {
  const std::string line = "line " + std::to_string(fault.line) + ": ";
  const std::string value = line + fault.name + "=" + fault.value + ": ";
  switch (fault.kind) {
    case Kind::cannotRead: return "cannot be read: " + std::string(std::strerror(fault.error));
    case Kind::notARegularFile: return "not a regular file";
    case Kind::notOwnedByRoot: return "not owned by root";
    case Kind::writableByOthers: return "writable by group or others";
    case Kind::nulByte: return line + "a NUL byte";
    case Kind::notNameValue: return line + "not a NAME=value line";
    case Kind::unknownName: return line + "unknown name '" + fault.name + "'";
    case Kind::remarkAfterValue: return line + "a remark after the value: put remarks on lines of their own";
    case Kind::relativePath: return value + "a relative path";
    case Kind::noSuchDirectory: return value + "no such directory";
    case Kind::notADirectory: return value + "not a directory";
    case Kind::noSuchFile: return value + "no such file";
    case Kind::notAnExecutableFile: return value + "not an executable file";
    case Kind::cannotLookAt: break;
  }
  // Only cannotLookAt leaves the switch. As it has no default label, a compiler that warns about
  // unhandled enumerators can point out a new kind without a text.
  return value + std::strerror(fault.error);
}

std::string settingsFaultText(const SettingsFault& fault) { return fault.file + ": " + settingsFaultWhat(fault); }

std::string settingsFaultCheckText(const SettingsFault& fault) {
  const std::string& path = fault.file;
  const std::string stops = ", so the menu does not start: ";
  // Handled ahead of the other file faults, whose sentence begins with "is" and gives the owner
  // and mode; these may be unknown when a file cannot be read.
  if (fault.kind == Kind::cannotRead)
    return path + " " + settingsFaultWhat(fault) + stops + "make it readable (chmod 0644 " + path + ")";
  if (isFileFault(fault.kind)) {
    std::string change = "make it a regular file of NAME=value lines, root's and 0644";
    if (fault.kind == Kind::notOwnedByRoot) change = "chown root:root " + path;
    if (fault.kind == Kind::writableByOthers) change = "chmod 0644 " + path;
    return path + " is " + settingsFaultWhat(fault) + " (owner uid " + std::to_string(fault.owner) + ", mode " +
           octal(fault.mode) + ")" + stops + change;
  }
  // Must come before the isLineFault branch, which covers this kind too and would give the general
  // advice.
  if (fault.kind == Kind::remarkAfterValue)
    return path + " line " + std::to_string(fault.line) + ": a remark after the value" + stops +
           "put remarks on lines of their own";
  if (isLineFault(fault.kind))
    return path + " " + settingsFaultWhat(fault) + stops +
           "give SVMENU_DRIVE_C, COMSPEC or PATH as NAME=value, with remarks on comment lines of their own";
  // What is left is a value's fault. unusableValues tests no PATH, so a name other than drive C's
  // means COMSPEC.
  const bool relative = fault.kind == Kind::relativePath;
  std::string change;
  if (fault.name == driveCName)
    change = relative ? "give drive C's directory as an absolute path" : "name a directory that exists";
  else
    change = std::string(relative ? "give the absolute path of an executable file" : "name an executable file") +
             ", or leave COMSPEC out for the svcmd beside svmenu";
  return path + " " + settingsFaultWhat(fault) + stops + change;
}

// Faults of owner or mode are not among these, since inspectSettingsFile reads on after them; nor
// are unusable values, which were parsed well.
bool leavesNoSettings(const SettingsFault& fault) {
  return fault.kind == Kind::cannotRead || fault.kind == Kind::notARegularFile || isLineFault(fault.kind);
}

std::vector<SettingsFault> unusableValues(const FileSettings& settings) {
  std::vector<SettingsFault> unusable;
  const auto add = [&unusable](std::string_view name, const Setting& setting, Kind kind, int error) {
    unusable.push_back({kind, setting.file, setting.line, std::string(name), setting.value, error, 0, 0});
  };
  int error = 0;
  if (settings.driveC) {
    if (const auto kind = driveCFault(settings.driveC->value, error)) add(driveCName, *settings.driveC, *kind, error);
  }
  if (settings.comspec) {
    if (const auto kind = comspecFault(settings.comspec->value, error))
      add(comspecName, *settings.comspec, *kind, error);
  }
  std::stable_sort(unusable.begin(), unusable.end(),
                   [](const SettingsFault& a, const SettingsFault& b) { return a.line < b.line; });
  return unusable;
}

SettingsRead parseSettings(std::string_view text, std::string_view fileName) {
  auto parsed = parseLines(text, fileName);
  if (auto* fault = std::get_if<SettingsFault>(&parsed)) return std::move(*fault);
  return std::get<FileSettings>(std::move(parsed));
}

SettingsInspection inspectSettingsFile(const std::string& path) {
  SettingsInspection inspection;
  // Takes the owner and mode as they stand at the call, so a fault added before fstat has filled
  // them in carries zeros.
  const auto fileFault = [&inspection, &path](Kind kind, int error = 0) {
    inspection.faults.push_back({kind, path, 0, {}, {}, error, inspection.owner, inspection.mode});
  };
  const auto failed = [&](int error) {
    fileFault(Kind::cannotRead, error);
    return inspection;
  };
  // The type is not known before the open: O_NONBLOCK keeps a FIFO without a writer from holding
  // the menu up, and O_NOCTTY keeps a terminal from becoming the controlling one.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) {
      inspection.missing = true;
      return inspection;
    }
    return failed(errno);
  }
  struct stat info {};
  // Asked of the descriptor and not of the path, so the facts belong to the very file that is read
  // below, even if the path is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) return failed(errno);
  inspection.owner = info.st_uid;
  inspection.mode = info.st_mode & 07777;
  if (!S_ISREG(info.st_mode)) {
    fileFault(Kind::notARegularFile);
    return inspection;
  }
  // Neither this fault nor the next ends the inspection: a file can have both, and its lines and
  // values are still looked at.
  if (info.st_uid != 0) fileFault(Kind::notOwnedByRoot);
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) fileFault(Kind::writableByOthers);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(errno);
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  auto parsed = parseLines(text, path);
  if (auto* fault = std::get_if<SettingsFault>(&parsed)) {
    inspection.faults.push_back(std::move(*fault));
    return inspection;
  }
  inspection.settings = std::get<FileSettings>(std::move(parsed));
  for (SettingsFault& unusable : unusableValues(inspection.settings)) inspection.faults.push_back(std::move(unusable));
  return inspection;
}

SettingsRead readSettingsFile(const std::string& path) {
  SettingsInspection inspection = inspectSettingsFile(path);
  // A missing file has no faults and untouched settings, so it comes out as an empty FileSettings.
  if (!inspection.faults.empty()) return std::move(inspection.faults.front());
  return std::move(inspection.settings);
}

}  // namespace svmenu
