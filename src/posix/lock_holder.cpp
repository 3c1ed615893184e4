/*
 * Finds the pid that holds a flock lock on a file by comparing the file's device and inode with
 * the text of /proc/locks. The path is looked at with stat, the lock list is read whole, and its
 * lines are then searched in order until one fits. The search takes plain text and numbers, so it
 * can run without the real /proc. A failed stat or read, like a list with no fitting line, gives
 * nothing.
 */
#include "posix/lock_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "posix/file_descriptor.h"

namespace svmenu {

namespace {

// The words of a line, split on blanks.
std::vector<std::string_view> wordsOf(std::string_view line) {
  // The words are views into `line` and last only as long as its text; a run of blanks counts as
  // one gap, so no word is empty.
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const auto end = line.find(' ');
    words.push_back(line.substr(0, end));
    if (end == std::string_view::npos) break;
    line.remove_prefix(end);
  }
  return words;
}

template <typename Number>
bool readNumber(std::string_view text, Number& number, int base = 10) {
  // from_chars stops at the first character it cannot use, so the end is compared too: "42x" is
  // refused, as are an empty text and a number too large for the type.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  return error == std::errc() && end == text.data() + text.size();
}

// "fe:01:131075": the device's major and minor (hex) and the inode.
bool sameFile(std::string_view field, unsigned long major, unsigned long minor, unsigned long long inode) {
  const auto first = field.find(':');
  // When there is no first ':' the search starts at npos and finds nothing, so `second` is npos as
  // well.
  const auto second = field.find(':', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  unsigned long lockMajor = 0;
  unsigned long lockMinor = 0;
  unsigned long long lockInode = 0;
  // "fe:01:131075" has its colons at 2 and 5: "fe" and "01" are read as hex 254 and 1, "131075" as
  // decimal.
  return readNumber(field.substr(0, first), lockMajor, 16) &&
         readNumber(field.substr(first + 1, second - first - 1), lockMinor, 16) &&
         readNumber(field.substr(second + 1), lockInode) && lockMajor == major && lockMinor == minor &&
         lockInode == inode;
}

// The whole of a file of /proc, which has no size to read it by.
std::optional<std::string> readWhole(const char* path) {
  FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    // A signal that interrupts the read is no failure; the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::optional<LockHolder> flockHolderIn(std::string_view locks, unsigned long major, unsigned long minor,
                                        unsigned long long inode) {
  while (!locks.empty()) {
    const auto end = locks.find('\n');
    const std::string_view line = locks.substr(0, end);
    // A last line without '\n' uses up the rest, which ends the loop.
    locks.remove_prefix(end == std::string_view::npos ? locks.size() : end + 1);
    // "N:" FLOCK ADVISORY WRITE PID DEVICE:INODE START END
    const std::vector<std::string_view> words = wordsOf(line);
    // A waiter's second word is "->", which moves FLOCK to words[2], so this test drops it too.
    if (words.size() < 6 || words[1] != "FLOCK") continue;
    long pid = 0;
    if (!readNumber(words[4], pid) || pid <= 0) continue;
    if (sameFile(words[5], major, minor, inode)) return LockHolder{pid};
  }
  return std::nullopt;
}

std::optional<LockHolder> flockHolder(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  const std::optional<std::string> locks = readWhole("/proc/locks");
  if (!locks) return std::nullopt;
  return flockHolderIn(*locks, major(info.st_dev), minor(info.st_dev), info.st_ino);
}

}  // namespace svmenu
