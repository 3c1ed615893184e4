#include "svcmd/copy_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "posix/directory_lookup.h"
#include "posix/file_descriptor.h"
#include "svcmd/file_replacement.h"

namespace svmenu::svcmd {

namespace {

constexpr std::string_view copiedOne = "        1 file(s) copied\n";
constexpr std::string_view copiedNone = "        0 file(s) copied\n";

// A name of an entry of the current directory: no path, no drive.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

// Appends one line of the report, made of `parts`.
void reportLine(std::string& report, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) report += part;
  report += '\n';
}

int fail(std::string& report, std::string_view what, std::string_view name, std::string_view reason) {
  reportLine(report, {what, " ", name, " - ", reason});
  return 1;
}

int failWith(std::string& report, std::string_view what, std::string_view name, int error) {
  return fail(report, what, name, std::strerror(error));
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

int copyOne(const std::string& sourceName, const std::string& destinationName, std::string& report,
            const std::string& directory) {
  const auto notFound = [&] {
    reportLine(report, {"File not found - ", sourceName});
    report += copiedNone;
    return 1;
  };
  // In a directory that may be read but not searched, an exact name is passed
  // over and another entry equal to it ignoring case is still taken; opening
  // it then fails.
  const auto lookUp = [&](const std::string& name) {
    return lookUpEntry(directory, name, {}, UnreachableExactName::isPassedOver);
  };

  const EntryLookup sourceEntry = lookUp(sourceName);
  if (sourceEntry.status != LookupStatus::found) return notFound();
  // O_NONBLOCK: a FIFO or a device must not hang the copy before it is refused.
  FileDescriptor source(
      open(entryPath(directory, sourceEntry.name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!source) {
    if (errno == ENOENT) return notFound();  // a dangling link
    return failWith(report, "Cannot read", sourceName, errno);
  }
  struct stat sourceStat {};
  if (fstat(source.get(), &sourceStat) != 0) return failWith(report, "Cannot read", sourceName, errno);
  if (S_ISDIR(sourceStat.st_mode)) return failWith(report, "Cannot read", sourceName, EISDIR);
  if (!S_ISREG(sourceStat.st_mode)) return fail(report, "Cannot read", sourceName, "Not a regular file");
  // Of the flags F_SETFL sets, the open gave only O_NONBLOCK: none clears it.
  fcntl(source.get(), F_SETFL, 0);

  const EntryLookup destinationEntry = lookUp(destinationName);
  const std::string destinationPath = entryPath(
      directory, destinationEntry.status == LookupStatus::found ? destinationEntry.name : destinationName);
  KeptAttributes kept;
  struct stat destinationStat {};
  const bool exists = lstat(destinationPath.c_str(), &destinationStat) == 0;
  if (exists) {
    // Only a regular file is replaced: renaming over a link would replace the
    // link, not the file it points to, and a directory cannot be.
    if (S_ISDIR(destinationStat.st_mode)) return failWith(report, "Cannot write", destinationName, EISDIR);
    if (!S_ISREG(destinationStat.st_mode)) {
      return fail(report, "Cannot write", destinationName, "Not a regular file");
    }
    if (destinationStat.st_dev == sourceStat.st_dev && destinationStat.st_ino == sourceStat.st_ino) {
      reportLine(report, {"File cannot be copied onto itself - ", destinationName});
      report += copiedNone;
      return 1;
    }
    // A file the user may not write is kept, as DOS keeps a read-only file
    // and cp does: the rename below would replace it all the same, since
    // only the directory's permission counts for that.
    if (faccessat(AT_FDCWD, destinationPath.c_str(), W_OK, AT_EACCESS) != 0) {
      return failWith(report, "Cannot write", destinationName, errno);
    }
    // The old file's owner, group and mode go to the new one.
    kept = {destinationStat.st_mode & 0777, destinationStat.st_uid, destinationStat.st_gid};
  } else if (errno != ENOENT) {
    return failWith(report, "Cannot write", destinationName, errno);
  } else {
    kept.mode = sourceStat.st_mode & 0777 & ~currentUmask();
  }

  auto failure = replaceWithCopy(source.get(), destinationPath, kept, sourceStat.st_size);
  if (exists && failure && failure->side == ReplacementFailure::Side::placement) {
    // The file cannot be replaced keeping its owner and group, or the
    // directory takes no new file: written in place, it keeps both.
    failure = lseek(source.get(), 0, SEEK_SET) == 0
                  ? rewriteInPlace(source.get(), destinationPath, destinationStat.st_dev, destinationStat.st_ino)
                  : ReplacementFailure{ReplacementFailure::Side::source, errno};
  }
  if (failure) {
    if (failure->side == ReplacementFailure::Side::source) {
      return failWith(report, "Cannot read", sourceName, failure->error);
    }
    return failWith(report, "Cannot write", destinationName, failure->error);
  }
  report += copiedOne;
  return 0;
}

}  // namespace

int copyCommand(const std::vector<std::string>& arguments, std::string& report, const std::string& directory) {
  for (const auto& argument : arguments) {
    if (argument.starts_with('/')) {
      reportLine(report, {"Invalid switch - ", argument});
      return 1;
    }
  }
  if (arguments.size() < 2) {
    report += "Required parameter missing\n";
    return 1;
  }
  if (arguments.size() > 2) {
    reportLine(report, {"Too many parameters - ", arguments[2]});
    return 1;
  }
  for (const auto& name : arguments) {
    if (!isPlainName(name)) {
      reportLine(report, {"Invalid path - ", name});
      return 1;
    }
  }
  return copyOne(arguments[0], arguments[1], report, directory);
}

}  // namespace svmenu::svcmd
