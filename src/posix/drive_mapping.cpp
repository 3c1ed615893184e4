#include "posix/drive_mapping.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "posix/directory_lookup.h"
#include "posix/path_faults.h"

namespace svmenu {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The base is never empty: the root of drive C or ".".
std::string join(std::string base, const std::vector<std::string>& names) {
  for (const std::string& name : names) base = entryPath(base, name);
  return base;
}

// The loop runs one past the end to push the last piece: "A\B\" gives "A", "B" and "", and an
// empty path gives one empty piece, so the result always has an element.
std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

// A DOS path on drive C taken apart: the host directory it starts from (the
// root of drive C or "."), and its components, a trailing separator dropped.
struct DosPathParts {
  std::string base;
  bool fromRoot = false;
  std::vector<std::string_view> components;
  bool trailingSeparator = false;
};

// Nothing for a path on another drive.
std::optional<DosPathParts> partsOf(const std::string& driveC, std::string_view dosPath) {
  std::string_view rest = dosPath;
  if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
    if (colon != 1 || (rest[0] != 'C' && rest[0] != 'c')) return std::nullopt;
    rest.remove_prefix(2);
  }
  DosPathParts parts;
  parts.fromRoot = !rest.empty() && isSeparator(rest.front());
  parts.base = parts.fromRoot ? driveC : std::string(".");
  if (parts.fromRoot) rest.remove_prefix(1);
  if (!rest.empty()) {
    parts.components = splitComponents(rest);
    if (parts.components.back().empty()) {
      parts.components.pop_back();
      parts.trailingSeparator = true;
    }
  }
  return parts;
}

// Takes ".." from the names mapped so far; false at the root of drive C,
// which has no parent.
bool goUp(std::vector<std::string>& mapped, bool fromRoot) {
  if (!mapped.empty() && mapped.back() != "..") {
    mapped.pop_back();
  } else if (fromRoot) {
    return false;
  } else {
    mapped.emplace_back("..");
  }
  return true;
}

// Why the host path is no directory to go on from; nothing when it is one.
// One that may not be searched is left to the lookup in it, which says so
// (and "." or ".." need no search).
std::optional<MappedPath> notADirectory(const std::string& path, std::string host) {
  const std::optional<PathFault> fault = directoryFault(path);
  if (!fault || fault->kind == PathFaultKind::mayNotEnter) return std::nullopt;
  const bool denied = fault->kind == PathFaultKind::cannotLookAt && fault->error == EACCES;
  return MappedPath{denied ? MapStatus::accessDenied : MapStatus::notFound, std::move(host), hostWords(*fault), {}};
}

}  // namespace

std::string anchoredDriveC(const std::string& driveC) {
  if (driveC.empty() || driveC.front() == '/') return driveC;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(driveC, error);
  if (error) return driveC;
  return absolute.string();
}

MappedPath mapDosPath(const std::string& driveC, std::string_view dosPath, PathEnd end) {
  const std::optional<DosPathParts> parts = partsOf(driveC, dosPath);
  if (!parts) {
    return {MapStatus::notFound, {}, "drive " + std::string(dosPath.substr(0, dosPath.find(':') + 1)) + " is not mapped",
            {}};
  }
  const std::string& base = parts->base;
  const std::vector<std::string_view>& components = parts->components;
  std::vector<std::string> mapped;
  // The path reached, then the components not reached yet as written.
  const auto withRest = [&](std::size_t from) {
    std::string host = join(base, mapped);
    for (std::size_t i = from; i < components.size(); ++i) host = entryPath(host, components[i]);
    return host;
  };
  const auto nothing = [&](std::size_t from, std::string reason) {
    return MappedPath{MapStatus::notFound, withRest(from), std::move(reason), {}};
  };
  if (dosPath.empty() || dosPath.find('\0') != std::string_view::npos) return nothing(0, std::strerror(ENOENT));

  // Only a directory may be named with a trailing separator, by "." or "..",
  // or by no component at all ("C:\\", "C:").
  bool wantDirectory = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    if (component.empty()) return nothing(i, "an empty name");
    // What has been reached so far must be a directory to go on from it.
    const std::string reached = join(base, mapped);
    if (auto fault = notADirectory(reached, withRest(i))) return std::move(*fault);
    if (component == ".") {
      wantDirectory = true;
      continue;
    }
    if (component == "..") {
      wantDirectory = true;
      if (!goUp(mapped, parts->fromRoot)) return nothing(i, "the root of drive C: has no parent");
      continue;
    }
    wantDirectory = false;
    EntryLookup entry = lookUpEntry(reached, component);
    switch (entry.status) {
      case LookupStatus::found:
        mapped.push_back(std::move(entry.name));
        continue;
      case LookupStatus::accessDenied:
        return {MapStatus::accessDenied, withRest(i), std::strerror(EACCES), {}};
      case LookupStatus::ambiguous: {
        MappedPath ambiguous = nothing(i, "more than one entry is named so, ignoring case");
        for (const std::string& name : entry.sameNames) ambiguous.sameNames.push_back(entryPath(reached, name));
        return ambiguous;
      }
      case LookupStatus::notFound:
        break;
    }
    return nothing(i, std::strerror(ENOENT));
  }

  std::string host = join(base, mapped);
  if (wantDirectory || parts->trailingSeparator || end == PathEnd::directory) {
    if (auto fault = notADirectory(host, host)) return std::move(*fault);
  }
  return {MapStatus::found, std::move(host), {}, {}};
}

}  // namespace svmenu
