#pragma once
// Small host fixtures for tests that touch files, the environment, the
// current directory and signals. Each puts back what it changed.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace svmenu::testing {

// A fresh directory under the system's temporary directory, removed with all
// it holds at the end (permissions a test took away are given back first).
class TempDirectory {
public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "svmenu-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDirectory() {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
      }
    }
    fs::remove_all(path_, error);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

private:
  std::filesystem::path path_;
};

// Writes a file (and the directories it lies in) with exactly these
// permission bits.
inline void writeFile(const std::filesystem::path& path, const std::string& contents, mode_t mode = 0644) {
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + path.string());
}

inline void writeExecutable(const std::filesystem::path& path, const std::string& contents) {
  writeFile(path, contents);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
}

inline std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below `directory`, by relative path: a file's contents, "<dir>"
// for a directory, "-> target" for a symbolic link.
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(directory); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(directory).string();
    if (it->is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      tree[name] = "<dir>";
    } else {
      tree[name] = readFile(it->path()).value_or("");
    }
  }
  return tree;
}

inline std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets (or with nullopt unsets) one environment variable; the old state
// comes back at the end.
class EnvironmentGuard {
public:
  EnvironmentGuard(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~EnvironmentGuard() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

// Replaces the whole environment list by the given entries (in this order,
// duplicates allowed) for the life of the object.
class EnvironmentList {
public:
  explicit EnvironmentList(std::vector<std::string> entries) : entries_(std::move(entries)), old_(environ) {
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
    environ = pointers_.data();
  }
  ~EnvironmentList() { environ = old_; }
  EnvironmentList(const EnvironmentList&) = delete;
  EnvironmentList& operator=(const EnvironmentList&) = delete;

private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
  char** old_;
};

// The current directory comes back at the end.
class WorkingDirectoryGuard {
public:
  WorkingDirectoryGuard() : old_(std::filesystem::current_path()) {}
  ~WorkingDirectoryGuard() {
    std::error_code error;
    std::filesystem::current_path(old_, error);
  }
  WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
  WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

private:
  std::filesystem::path old_;
};

// One signal's disposition for the life of the object.
class SignalActionGuard {
public:
  SignalActionGuard(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_, &action, &old_);
  }
  ~SignalActionGuard() { ::sigaction(signal_, &old_, nullptr); }
  SignalActionGuard(const SignalActionGuard&) = delete;
  SignalActionGuard& operator=(const SignalActionGuard&) = delete;

private:
  int signal_;
  struct sigaction old_ {};
};

// The signal mask for the life of the object: the given signals added.
class SignalMaskGuard {
public:
  explicit SignalMaskGuard(std::initializer_list<int> blocked) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : blocked) sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalMaskGuard() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalMaskGuard(const SignalMaskGuard&) = delete;
  SignalMaskGuard& operator=(const SignalMaskGuard&) = delete;

private:
  sigset_t old_{};
};

}  // namespace svmenu::testing
