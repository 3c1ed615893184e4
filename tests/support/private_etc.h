#pragma once
// A private /etc for a test that needs the fixed paths of the host:
// /etc/svmenu.conf, and an account of the test's own in /etc/passwd.
//
// The test's process moves into a mount namespace of its own (unshare -m)
// where /etc is an overlay on the host's, its changes kept in a tmpfs: the
// host's /etc is never written, and programs the test starts see the same
// /etc. Root only; where it cannot be made, make() says why, for the skip.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace svmenu::testing {

class PrivateEtc {
public:
  static std::variant<std::unique_ptr<PrivateEtc>, std::string> make();
  ~PrivateEtc();
  PrivateEtc(const PrivateEtc&) = delete;
  PrivateEtc& operator=(const PrivateEtc&) = delete;

  // Writes /etc/NAME, owned by root:root with this mode.
  void write(const std::string& name, const std::string& contents, mode_t mode = 0644);
  void remove(const std::string& name);
  // Adds an account (and a group of the same name and id) to /etc/passwd
  // and /etc/group.
  void addAccount(const std::string& name, uid_t uid, gid_t gid, const std::string& home, const std::string& shell);
  // Gives an account added so a password: its crypt(3) hash in /etc/shadow.
  void setPasswordHash(const std::string& name, const std::string& hash);
  // Adds a line to /etc/NAME, which must be there.
  void appendLine(const std::string& name, const std::string& line);
  // Makes another of the host's directories (/usr/bin, /srv, ...) an
  // overlay of its own in the namespace, as /etc is: what is written there
  // stays in the namespace. Throws std::runtime_error when it cannot.
  void overlay(const std::filesystem::path& directory);

  // Only make() has a Key: a PrivateEtc stands for a namespace made.
  class Key {
    friend class PrivateEtc;
    Key() = default;
  };
  PrivateEtc(Key, std::filesystem::path changes) : changes_(std::move(changes)) {}

private:
  std::filesystem::path changes_;
  std::vector<std::filesystem::path> overlays_;
};

// An account for the tests' unprivileged runs: an id no system account
// takes, its own group, root's home (which it cannot write) and the menu
// as its shell.
inline constexpr uid_t loginAccountId = 47017;
inline constexpr const char* loginAccountName = "svmoperator";

// Copies the built svmenu and svcmd into `directory` (made, root's, 0755),
// so that an account that cannot read the build tree can run them, and
// returns the path of the copied svmenu.
std::filesystem::path installProgramsFor(const std::filesystem::path& directory);

}  // namespace svmenu::testing

// In a test: `etc`, a PrivateEtc of the test's own, or the test skipped with
// the reason there is none.
#define NEED_PRIVATE_ETC(etc)                                                              \
  auto made_##etc = ::svmenu::testing::PrivateEtc::make();                                 \
  if (auto* why = std::get_if<std::string>(&made_##etc)) GTEST_SKIP() << *why;             \
  ::svmenu::testing::PrivateEtc& etc = *std::get<std::unique_ptr<::svmenu::testing::PrivateEtc>>(made_##etc)
