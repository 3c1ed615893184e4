#pragma once
// An initramfs for a Linux guest: a cpio archive in the "newc" format that
// the kernel unpacks into its first root file system. Everything in it is
// root's; files keep the mode given, directories are 0755. Directories are
// added for every path as needed, before what lies in them.
#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace svmenu::testing {

class Initramfs {
public:
  // A file at `path` (absolute, in the guest) holding `contents`.
  void addFile(const std::string& path, std::string contents, mode_t mode = 0644);
  // A copy of the host's file `from`, symbolic links followed, with its own
  // permission bits (less group and others' write).
  void addCopy(const std::string& path, const std::filesystem::path& from);
  // A copy of the host's directory tree `from` at `path`.
  void addTree(const std::string& path, const std::filesystem::path& from);
  void addSymlink(const std::string& path, const std::string& target);
  void addDirectory(const std::string& path);

  // The archive, ending with its trailer. Throws std::runtime_error when it
  // cannot be written.
  void write(const std::filesystem::path& to) const;

private:
  struct Entry {
    std::string path;  // without the leading '/'
    mode_t mode;       // type and permission bits
    std::string data;  // a file's contents, a link's target
  };
  void add(Entry entry);

  std::vector<Entry> entries_;
  std::set<std::string> directories_;
};

}  // namespace svmenu::testing
