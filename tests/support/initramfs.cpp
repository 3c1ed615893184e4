/*
 * Collects files, links and directories in memory and writes them as one newc cpio archive. The
 * public add methods turn a guest path into an archive name and pass through add, which puts
 * missing parent directories in front. Entries keep that order up to write, since the kernel
 * unpacks in sequence and needs a directory before its contents.
 */
#include "support/initramfs.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support/host_fixture.h"

namespace svmenu::testing {

namespace fs = std::filesystem;

namespace {

// A guest path as the archive names it: without the leading '/'.
std::string relative(const std::string& path) {
  // Skips repeated leading slashes, so "//init" gives "init"; "/" alone names nothing and is
  // refused.
  const auto start = path.find_first_not_of('/');
  if (path.empty() || path.front() != '/' || start == std::string::npos)
    throw std::invalid_argument("not an absolute guest path: " + path);
  return path.substr(start);
}

// One field of a newc header: eight hexadecimal digits.
void field(std::string& out, unsigned long value) {
  char digits[9];
  // Eight digits hold 32 bits, so a value must be below 4 GiB.
  std::snprintf(digits, sizeof digits, "%08lX", value);
  out.append(digits, 8);
}

// The outer remainder keeps an aligned length as it is: size 13 gets 3 bytes, size 12 gets none.
void padToFour(std::string& out) { out.append((4 - out.size() % 4) % 4, '\0'); }

}  // namespace

void Initramfs::add(Entry entry) {
  const fs::path parent = fs::path(entry.path).parent_path();
  // Recurses through addDirectory until the parent is empty: "usr/lib/x" first adds "usr", then
  // "usr/lib".
  if (!parent.empty() && !directories_.contains(parent.string())) addDirectory("/" + parent.string());
  if (S_ISDIR(entry.mode)) {
    // A directory named again is dropped and the first entry stands; other entries are not checked
    // for repeats.
    if (!directories_.insert(entry.path).second) return;
  }
  entries_.push_back(std::move(entry));
}

void Initramfs::addDirectory(const std::string& path) { add({relative(path), S_IFDIR | 0755, {}}); }

void Initramfs::addFile(const std::string& path, std::string contents, mode_t mode) {
  add({relative(path), static_cast<mode_t>(S_IFREG | (mode & 07777)), std::move(contents)});
}

void Initramfs::addCopy(const std::string& path, const fs::path& from) {
  struct stat status {};
  if (::stat(from.c_str(), &status) != 0) throw std::runtime_error("cannot find " + from.string());
  const auto contents = readFile(from);
  if (!contents) throw std::runtime_error("cannot read " + from.string());
  // The mask also drops the set-id and sticky bits: 04775 becomes 0755.
  addFile(path, *contents, status.st_mode & 0755);
}

void Initramfs::addTree(const std::string& path, const fs::path& from) {
  addDirectory(path);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const std::string guest = path + "/" + fs::relative(entry.path(), from).string();
    if (entry.is_directory())
      addDirectory(guest);
    else
      addCopy(guest, entry.path());
  }
}

void Initramfs::addSymlink(const std::string& path, const std::string& target) {
  add({relative(path), S_IFLNK | 0777, target});
}

void Initramfs::write(const fs::path& to) const {
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  unsigned long inode = 1;
  const auto entry = [&](const std::string& name, mode_t mode, const std::string& data) {
    std::string header = "070701";
    field(header, inode++);
    field(header, mode);
    field(header, 0);  // uid
    field(header, 0);  // gid
    field(header, S_ISDIR(mode) ? 2 : 1);
    field(header, 0);  // mtime
    field(header, data.size());
    for (int i = 0; i < 4; ++i) field(header, 0);  // the device numbers
    // The length counts the NUL that ends the name.
    field(header, name.size() + 1);
    field(header, 0);  // check
    header += name;
    header += '\0';
    // Name and header are padded together: 110 header bytes plus "init" and its NUL make 115, so
    // one byte follows. The data then starts aligned and is padded by its own size.
    padToFour(header);
    out << header << data;
    out << std::string((4 - data.size() % 4) % 4, '\0');
  };
  for (const Entry& e : entries_) entry(e.path, e.mode, e.data);
  entry("TRAILER!!!", 0, {});
  // Stream errors stick, so this one check also catches a failed open or an earlier failed write.
  if (!out.flush()) throw std::runtime_error("cannot write " + to.string());
}

}  // namespace svmenu::testing
