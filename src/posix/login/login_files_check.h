#pragma once
// The login's own files: what sshd and PAM read from the account's home
// when it logs in. sshd takes the keys that may log in from
// ~/.ssh/authorized_keys, and with them any command= or environment= they
// carry; Debian's pam_env reads ~/.pam_environment into the login's
// environment. An account that could change any of these, or the
// directories that hold them, could change what sshd gives its login, and
// so reach past the menu. So at a login each of them, where it is there,
// must be neither owned nor writable by the account: the home, ~/.ssh,
// ~/.ssh/authorized_keys and ~/.pam_environment. One that is not there is
// fine (a password login needs no key).
//
// This is asked with the process's own rights (its effective uid, and
// faccessat with AT_EACCESS), as svmenu --check ACCOUNT runs its check in a
// child with the account's, by the account's rule for the tool's files
// (tool_file_check.h: accountChangeOf); a symbolic link is judged by itself
// and by what it points to.
#include <string>
#include <vector>

namespace svmenu {

// One of the login's files that the account could change.
struct LoginFileFinding {
  enum class Kind {
    ownedByAccount,     // it may change the mode, and so everything
    writableByAccount,  // through its group or others' bits, say
  };
  std::string path;
  Kind kind;
  bool directory = false;
};

// The login's files of the home `home`, in the order above.
std::vector<std::string> loginFilePaths(const std::string& home);

// Each of them that this process's account could change; none for root,
// who can change everything anyway.
std::vector<LoginFileFinding> changeableLoginFiles(const std::string& home);

// The check's fault line for one, `who` being the account: "operator owns
// /home/operator, so operator could change what sshd gives its login: make
// it root's as the README's set-up does: install -d -o root -g root -m 0755
// /home/operator" (a file: chown root:root and chmod 0644).
std::string loginFileFaultText(const LoginFileFinding& finding, const std::string& who);

}  // namespace svmenu
