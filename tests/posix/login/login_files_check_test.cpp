// svmenu --check at a login looks at the login's own files (the home,
// ~/.ssh, ~/.ssh/authorized_keys, ~/.pam_environment), as root and as the
// account, in a private mount namespace with an /etc of its own
// (private_etc.h).
#include "posix/login/login_files_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "support/check_layout.h"
#include "support/host_fixture.h"
#include "support/private_etc.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::bothWays;
using testing::Layout;
using testing::Programs;

constexpr uid_t account = testing::loginAccountId;
const std::string accountName = testing::loginAccountName;

// The login's own files, in a home laid out as the README's set-up lays it
// out (root's, 0755; ~/.ssh root's, 0755; the key root's, 0644), then with
// one of them the account's or writable by it: each is a fault that names
// the path and the fix, whoever runs the check. Missing ones are fine.
TEST(CheckCommand, TheLoginsOwnFilesAreNotTheAccounts) {
  NEED_PRIVATE_ETC(etc);
  const auto own = [](const fs::path& path) { ::chown(path.c_str(), account, account); };
  struct Case {
    const char* title;
    std::function<void(const fs::path& home)> change;
    std::string fault;  // "" for none; HOME stands for the home's path
  };
  const std::string dirFix = "make it root's as the README's set-up does: install -d -o root -g root -m 0755 ";
  const std::string who = accountName;
  const Case cases[] = {
      {"the README's layout", [](const fs::path&) {}, ""},
      {"no key, as for a password login", [](const fs::path& home) { fs::remove(home / ".ssh/authorized_keys"); }, ""},
      {"no ~/.ssh at all", [](const fs::path& home) { fs::remove_all(home / ".ssh"); }, ""},
      {"a ~/.pam_environment of root's",
       [](const fs::path& home) { testing::writeFile(home / ".pam_environment", "TZ=UTC\n", 0644); }, ""},
      {"the home the account's", [&](const fs::path& home) { own(home); },
       who + " owns HOME, so " + who + " could change what sshd gives its login: " + dirFix + "HOME"},
      {"the home writable by the account's group",
       [](const fs::path& home) {
         ::chown(home.c_str(), 0, account);
         ::chmod(home.c_str(), 0775);
       },
       who + " can write HOME, so " + who + " could change what sshd gives its login: " + dirFix + "HOME"},
      {"~/.ssh the account's", [&](const fs::path& home) { own(home / ".ssh"); },
       who + " owns HOME/.ssh, so " + who + " could change what sshd gives its login: " + dirFix + "HOME/.ssh"},
      {"authorized_keys the account's", [&](const fs::path& home) { own(home / ".ssh/authorized_keys"); },
       who + " owns HOME/.ssh/authorized_keys, so " + who + " could change what sshd gives its login: make it root's "
             "as the README's set-up does: chown root:root HOME/.ssh/authorized_keys && chmod 0644 "
             "HOME/.ssh/authorized_keys"},
      {"authorized_keys writable by others",
       [](const fs::path& home) { ::chmod((home / ".ssh/authorized_keys").c_str(), 0666); },
       who + " can write HOME/.ssh/authorized_keys, so " + who + " could change what sshd gives its login: make it "
             "root's as the README's set-up does: chown root:root HOME/.ssh/authorized_keys && chmod 0644 "
             "HOME/.ssh/authorized_keys"},
      // A link is the account's rule's twice: by itself (its owner may point
      // it elsewhere) and by the file it points to, which sshd reads.
      {"authorized_keys a link of the account's to a file of root's",
       [](const fs::path& home) {
         fs::rename(home / ".ssh/authorized_keys", home / ".ssh/keys");
         fs::create_symlink("keys", home / ".ssh/authorized_keys");
         ::lchown((home / ".ssh/authorized_keys").c_str(), account, account);
       },
       who + " owns HOME/.ssh/authorized_keys, so " + who + " could change what sshd gives its login: make it root's "
             "as the README's set-up does: chown root:root HOME/.ssh/authorized_keys && chmod 0644 "
             "HOME/.ssh/authorized_keys"},
      {"authorized_keys a link of root's to a read-only file of the account's",
       [&](const fs::path& home) {
         fs::rename(home / ".ssh/authorized_keys", home / ".ssh/keys");
         own(home / ".ssh/keys");
         ::chmod((home / ".ssh/keys").c_str(), 0444);
         fs::create_symlink("keys", home / ".ssh/authorized_keys");
       },
       who + " owns HOME/.ssh/authorized_keys, so " + who + " could change what sshd gives its login: make it root's "
             "as the README's set-up does: chown root:root HOME/.ssh/authorized_keys && chmod 0644 "
             "HOME/.ssh/authorized_keys"},
      {"a ~/.pam_environment of the account's",
       [&](const fs::path& home) {
         testing::writeFile(home / ".pam_environment", "TZ=UTC\n", 0644);
         own(home / ".pam_environment");
       },
       who + " owns HOME/.pam_environment, so " + who + " could change what sshd gives its login: make it root's as "
             "the README's set-up does: chown root:root HOME/.pam_environment && chmod 0644 HOME/.pam_environment"},
  };
  const Programs programs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Layout layout(programs);
    const fs::path home = layout.temp.path() / "home" / accountName;
    fs::create_directories(home / ".ssh");
    ::chmod((layout.temp.path() / "home").c_str(), 0755);
    ::chmod(home.c_str(), 0755);
    ::chmod((home / ".ssh").c_str(), 0755);
    testing::writeFile(home / ".ssh/authorized_keys", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAn0a7eO2u8M operator\n",
                       0644);
    c.change(home);
    // The account afresh, with this case's home.
    for (const char* file : {"passwd", "group"}) {
      std::string kept;
      for (const std::string& line : testing::readLines(fs::path("/etc") / file))
        if (!line.starts_with(accountName + ":")) kept += line + "\n";
      etc.write(file, kept);
    }
    etc.addAccount(accountName, account, account, home.string(), layout.svmenu.string());
    etc.write("svmenu.conf", layout.settings());
    std::string expected = c.fault;
    for (auto at = expected.find("HOME"); at != std::string::npos; at = expected.find("HOME", at + home.string().size()))
      expected.replace(at, 4, home.string());
    for (const auto& [way, run] : bothWays(layout)) {
      SCOPED_TRACE(way);
      if (expected.empty()) {
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.lines("fault:"), std::vector<std::string>{}) << run.out;
        EXPECT_EQ(run.lines("ok: " + accountName + " can change none of its login's own files"),
                  std::vector<std::string>{"ok: " + accountName + " can change none of its login's own files (the "
                                           "home " + home.string() + ", ~/.ssh, ~/.ssh/authorized_keys, "
                                           "~/.pam_environment)"})
            << run.out;
      } else {
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(run.lines("fault:"), std::vector<std::string>{"fault: " + expected}) << run.out;
      }
    }
  }
}

}  // namespace
}  // namespace svmenu
