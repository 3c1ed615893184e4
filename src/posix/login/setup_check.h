#pragma once
// svmenu --check: a set-up looked at before an operator meets it, the way
// an administrator checks sshd's or sudo's configuration before using it.
//
// Each item gets one line, beginning with "ok:", "warning:" or "fault:". A
// fault line names the path or the setting and says what to change. The
// items, in this order:
//  - the settings file: missing is fine (the defaults); else its owner, its
//    mode, its lines and its values;
//  - each setting's value and where it came from;
//  - drive C, and the tool directory in it, each with its host path; and
//    whether the account can open the tool directory for the jobs' lock,
//    and whether any account can (then any account can block the jobs);
//  - the setup files readable;
//  - the setup target (STARTUP.SV) writable, or its directory for a new one;
//  - the tool's commands found as svcmd finds them, and runnable;
//  - the interpreter found and runnable;
//  - at a login: every file that the account could change among those the
//    jobs run (the check made before every job); for root, at a login or
//    not, every one that another account could change;
//  - at a login of an account other than root: the login's own files
//    (login_files_check.h), the home, ~/.ssh, ~/.ssh/authorized_keys and
//    ~/.pam_environment, each a fault where the account owns it or may
//    write it;
//  - the account's login shell;
//  - whether a system logger listens at /dev/log (a warning only: the jobs
//    then go unlogged).
// Everything is looked at with this process's rights; nothing is changed,
// created, locked or run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/account_entry.h"
#include "posix/menu_settings.h"

namespace svmenu {

enum class Verdict { ok, warning, fault };

struct CheckLine {
  Verdict verdict;
  std::string text;
  bool operator==(const CheckLine&) const = default;
};

// "ok: TEXT", "warning: TEXT" or "fault: TEXT", with no line end.
std::string checkLineText(const CheckLine& line);

// What the menu's jobs use in the tool's directory, as the entry table says.
struct ToolLayout {
  std::string toolDirectory;              // the DOS path, C:\SAVANTOR
  std::vector<std::string> setupFiles;    // the files the setup copies read
  std::string setupTarget;                // the file they write
  std::vector<std::string> toolCommands;  // the commands the jobs start
};

// Whose start is checked.
struct CheckedStart {
  AccountEntry account;  // the passwd entry of the account the check runs as
  // A login's settings (the file alone) and the login's check of the files
  // the account could change; else the settings of a start outside a login
  // (the environment, then the file).
  bool login = false;
  // Whether the check was asked for this account by name (root's --check
  // ACCOUNT), rather than by the account itself.
  bool named = false;
};

// The check's lines. `environment` is the one a start outside a login would
// read; `settingsPath` the settings file (settingsFilePath but in tests);
// `ownPath` the running program, which a login shell must name.
std::vector<CheckLine> checkSetup(const ToolLayout& layout, const CheckedStart& start,
                                  const std::vector<std::string>& environment, const std::string& settingsPath,
                                  const std::string& ownPath);

// 1 when a line is a fault, else 0.
int checkStatus(const std::vector<CheckLine>& lines);

}  // namespace svmenu
