/*
 * Checks a set-up and returns one verdict line per finding. checkSetup builds a Check for a single
 * run, which goes from the settings file to the settled settings, then drive C, the tool directory
 * and what lies in it, the interpreter, the files the account could change, the login shell and
 * the system logger. Steps hand results on through members (the inspected file, the settings, two
 * usable flags) and through optional host paths, so a step whose input is lacking is skipped
 * rather than reported a second time. Lines gather in one list in the order of the steps, and
 * checkStatus turns that list into an exit status.
 */
#include "posix/login/setup_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/fatal_error.h"
#include "posix/command_interpreter.h"
#include "posix/directory_lock.h"
#include "posix/directory_lookup.h"
#include "posix/drive_mapping.h"
#include "posix/file_descriptor.h"
#include "posix/login/login_files_check.h"
#include "posix/login/settings_file.h"
#include "posix/login/settings_order.h"
#include "posix/login/tool_file_check.h"
#include "posix/own_executable_path.h"
#include "posix/path_faults.h"
#include "posix/program_lookup.h"
#include "posix/syslog_system_log.h"

namespace svmenu {

namespace {

namespace fs = std::filesystem;

CheckLine ok(std::string text) { return {Verdict::ok, std::move(text)}; }
CheckLine warning(std::string text) { return {Verdict::warning, std::move(text)}; }
CheckLine fault(std::string text) { return {Verdict::fault, std::move(text)}; }

// The mask drops the file type and keeps the permission, set-id and sticky bits, so an st_mode of
// 0100750 gives "0750". At most four digits come out, which fit the eight bytes with their end.
std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The check's lines as they are made, and what the later items need.
class Check {
public:
  // Layout, start and own path are kept as references, so the caller's objects must outlive the
  // Check. Only the account's name is copied.
  Check(const ToolLayout& layout, const CheckedStart& start, const std::string& ownPath)
      : layout_(layout), start_(start), ownPath_(ownPath), who_(start.account.name) {}

  std::vector<CheckLine> run(const std::vector<std::string>& environment, const std::string& settingsPath);

private:
  // False when the menu could not start with the file, so nothing further
  // can be known.
  bool settingsFile(const std::string& path);
  // These steps read settings_, which run fills in only after settingsFile has returned true;
  // calling one earlier would report default-constructed settings.
  void settingValues();
  bool driveC();
  std::optional<std::string> toolDirectoryHost();
  void setupFiles(const std::string& tools);
  void setupTarget(const std::string& tools);
  void toolCommands(const std::string& tools);
  std::optional<std::string> interpreter();
  void unsafeFiles(const ToolFilePolicy& policy, const std::string& tools, const std::string& interpreter);
  void loginFiles();
  void loginShell();
  void systemLogger();

  void add(CheckLine line) { lines_.push_back(std::move(line)); }

  const ToolLayout& layout_;
  const CheckedStart& start_;
  const std::string& ownPath_;
  const std::string who_;
  std::string settingsPath_;
  SettingsInspection file_;
  MenuSettings settings_;
  // Cleared by settingsFile when the file gives drive C a non-empty value that is at fault. Drive
  // C and everything that is found through it are then left out, since the fault line already
  // covers them.
  bool driveUsable_ = true;
  // The same for COMSPEC: when cleared, neither its value nor the interpreter is reported, and the
  // check of the changeable files, which needs the interpreter's path, is left out too.
  bool comspecUsable_ = true;
  std::vector<CheckLine> lines_;
};

// Good for one call, because the lines are moved out at the end. The order of the calls is the
// order of the report.
std::vector<CheckLine> Check::run(const std::vector<std::string>& environment, const std::string& settingsPath) {
  settingsPath_ = settingsPath;
  if (settingsFile(settingsPath)) {
    // As a start would settle them: a relative drive C from the environment
    // is taken from the directory the check runs in, as the menu's would be
    // from the one it starts in.
    settings_ = anchoredSettings(start_.login, file_.settings, environment);
    settingValues();
    std::optional<std::string> tools;
    // Each test guards the next: a drive that was already faulted is not looked at again, and the
    // tool directory is mapped only in a drive that can be entered. Otherwise one wrong setting
    // would bring a string of faults that follow from it.
    if (driveUsable_ && driveC()) tools = toolDirectoryHost();
    if (tools) {
      setupFiles(*tools);
      setupTarget(*tools);
      toolCommands(*tools);
    }
    // Does not depend on `tools`, so a missing tool directory and a missing interpreter are both
    // reported in one run.
    const std::optional<std::string> program = comspecUsable_ ? interpreter() : std::nullopt;
    // As the jobs of the start are checked (tool_file_check.h).
    const ToolFilePolicy policy = toolFilePolicyFor(start_.login, ::geteuid());
    // The list of files to examine is built from both paths, so without either of them there is no
    // verdict here; the fault that left it out has its own line.
    if (policy.rule != ToolFilePolicy::Rule::none && tools && program) unsafeFiles(policy, *tools, *program);
  }
  // From here on nothing depends on the settings file's contents, so these items are reported even
  // when that file could not be used.
  if (start_.login) loginFiles();
  loginShell();
  systemLogger();
  // A member is not moved implicitly on return; without std::move the whole list would be copied.
  return std::move(lines_);
}

bool Check::settingsFile(const std::string& path) {
  file_ = inspectSettingsFile(path);
  if (file_.missing) {
    add(ok(path + " is not there: the settings are the defaults"));
    return true;
  }
  // Only noted inside the loop, not returned at once, so that each of the file's faults gets its
  // line before the check stops.
  bool unread = false;
  for (const SettingsFault& fault : file_.faults) {
    // Written out in full because the loop variable `fault` hides the function of that name here.
    add(CheckLine{Verdict::fault, settingsFaultCheckText(fault)});
    if (leavesNoSettings(fault)) unread = true;
    if (fault.name == driveCName && !fault.value.empty()) driveUsable_ = false;
    if (fault.name == comspecName && !fault.value.empty()) comspecUsable_ = false;
  }
  // A file whose settings cannot be read leaves nothing more to know.
  if (unread) return false;
  // A file can have faults and still leave usable settings: this line is then left out, but true
  // is returned and the later items are checked.
  if (file_.faults.empty()) add(ok(path + " is root's, " + octal(file_.mode) + ", and its settings can be used"));
  return true;
}

// Reports values and their origins only; whether they work is for driveC, toolCommands and
// interpreter to find out. PATH has no usable flag and is reported in either case.
void Check::settingValues() {
  if (driveUsable_)
    add(ok(std::string(driveCName) + " is " + settings_.driveC.value + settingOriginText(settings_.driveC)));
  if (comspecUsable_) {
    if (settings_.comspec)
      add(ok(std::string(comspecName) + " is " + settings_.comspec->value + settingOriginText(*settings_.comspec)));
    else
      add(ok(std::string(comspecName) + " is not set: the interpreter is the svcmd beside svmenu"));
  }
  if (settings_.path)
    add(ok(std::string(pathName) + " is " + settings_.path->value + settingOriginText(*settings_.path)));
  else
    add(ok(std::string(pathName) + " is not set: svcmd looks for the tool's commands in the tool directory only"));
}

bool Check::driveC() {
  const std::string& drive = settings_.driveC.value;
  const std::optional<PathFault> why = directoryFault(drive);
  if (!why) {
    add(ok("drive C: is " + drive));
    return true;
  }
  add(fault("drive C: is " + drive + " (" + driveCSource(settings_.driveC) + "): " + hostWords(*why) + ": set " +
            std::string(driveCName) + " in " + settingsPath_ + " to a directory that " + who_ +
            " may enter"));
  return false;
}

// Gives the tool directory's host path, or nothing after a fault. The two conditions at the end
// are only warnings, so the path is still returned and the items inside the directory are checked.
std::optional<std::string> Check::toolDirectoryHost() {
  const std::string& dos = layout_.toolDirectory;
  const MappedPath mapped = mapDosPath(settings_.driveC.value, dos, PathEnd::directory);
  // Comes before the status test because several entries matching one DOS name need other advice
  // than a directory that is not there. With SAVANTOR and savantor both present, the names are
  // joined as "SAVANTOR, savantor".
  if (!mapped.sameNames.empty()) {
    std::string names;
    for (const std::string& name : mapped.sameNames) names += (names.empty() ? "" : ", ") + name;
    add(fault(dos + " is " + mapped.host + ": " + mapped.reason + " (" + names +
              "): rename all but one of them, so that the name says which is the tool's directory"));
    return std::nullopt;
  }
  if (mapped.status != MapStatus::found) {
    add(fault(dos + " is " + mapped.host + ": " + mapped.reason + ": make the tool's directory there, one that " +
              who_ + " may enter"));
    return std::nullopt;
  }
  const std::string& tools = mapped.host;
  if (const std::optional<PathFault> why = directoryFault(tools)) {
    add(fault(dos + " is " + tools + ", which " + who_ + " may not enter: " + hostWords(*why) +
              ": give the operators' group search permission (root:operators 0750)"));
    return std::nullopt;
  }
  add(ok(dos + " is " + tools));
  // The jobs' lock is flock(2) on the directory, which needs it open.
  const FileDescriptor directory = openForLock(tools);
  if (!directory) {
    add(warning(tools + " cannot be opened by " + who_ + " (" + std::strerror(errno) +
                "), so its jobs run without the lock that keeps two jobs apart: give the operators' group read "
                "permission (root:operators 0750)"));
  }
  struct stat info {};
  // Looks at the read bit for others alone, since opening a directory for reading is enough to
  // take flock(2) on it: 0755 has the bit and brings the warning, 0750 does not. If stat fails, no
  // line is added.
  if (::stat(tools.c_str(), &info) == 0 && (info.st_mode & S_IROTH) != 0) {
    add(warning(tools + " can be opened by accounts outside its group (mode " + octal(info.st_mode) +
                "), so any account can block the jobs by holding their lock: make it root:operators 0750"));
  }
  return tools;
}

void Check::setupFiles(const std::string& tools) {
  for (const std::string& name : layout_.setupFiles) {
    const EntryLookup entry = lookUpEntry(tools, name);
    if (entry.status != LookupStatus::found) {
      add(fault(name + " is not in " + tools + ": put the tool's setup file there, readable by " + who_));
      continue;
    }
    // Built from the name the lookup gave back, not the layout's, so that the path is the entry's
    // own.
    const std::string path = entryPath(tools, entry.name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      add(fault(path + " is not a file: put the tool's setup file " + name + " there"));
    } else if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
      add(fault(path + " cannot be read by " + who_ + ": " + std::strerror(errno) + ": chmod 0644 " + path));
    } else {
      add(ok(name + " is " + path + ", readable by " + who_));
    }
  }
}

// Two ways to pass: the target is there as a regular file that can be written, or it is not there
// and the directory can be written, so that the first copy can create it. In the second case the
// directory's permission decides, not the file's.
void Check::setupTarget(const std::string& tools) {
  const std::string& name = layout_.setupTarget;
  const EntryLookup entry = lookUpEntry(tools, name);
  const std::string advice = "make it root's, in the operators' group, 0664";
  if (entry.status == LookupStatus::found) {
    const std::string path = entryPath(tools, entry.name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      add(fault(path + " is not a file, and every job's setup copy writes it: " + advice));
    } else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      add(fault(path + " cannot be written by " + who_ + " (" + std::strerror(errno) +
                "), and every job's setup copy writes it: " + advice));
    } else {
      add(ok(name + " is " + path + ", writable by " + who_));
    }
    return;
  }
  if (::faccessat(AT_FDCWD, tools.c_str(), W_OK, AT_EACCESS) == 0) {
    add(ok(name + " is not in " + tools + " yet; the first job's setup copy makes it there"));
  } else {
    add(fault(name + " is not in " + tools + ", and " + who_ +
              " may not make it there, so no job's setup copy can work: put one there and " + advice));
  }
}

// Uses the settled PATH together with the tool directory, so the answer follows the same settings
// that were reported above. Each command gets exactly one line.
void Check::toolCommands(const std::string& tools) {
  const std::optional<std::string> searchPath = searchPathOf(settings_);
  for (const std::string& word : layout_.toolCommands) {
    const ProgramLookup found = lookUpProgram(word, searchPath, tools);
    if (found.result == ProgramLookup::Result::found) {
      add(ok(word + " is " + found.path + " (as svcmd finds it), runnable by " + who_));
      continue;
    }
    // One there that may not be run says more than "not found", as svcmd's
    // "Access denied" does.
    if (found.result == ProgramLookup::Result::notRunnable) {
      add(fault(found.path + " is there but " + who_ + " may not run it: make it an executable file (chmod 0755 " +
                found.path + ")"));
      continue;
    }
    add(fault(word + " is found neither in " + tools + " nor on PATH (" + searchPath.value_or("not set") +
              "): put the tool's " + word + " in the tool directory, executable"));
  }
}

std::optional<std::string> Check::interpreter() {
  const std::string source = interpreterSource(settings_);
  // The advice depends on where the interpreter comes from: a set COMSPEC can be corrected or
  // dropped, while the bundled one can only be installed. Both failures below end with it.
  const std::string change = settings_.comspec ? "set COMSPEC to an executable file, or leave it out for the svcmd "
                                                 "beside svmenu"
                                               : "install svcmd beside svmenu";
  std::string program;
  // Finding the interpreter reports failure by throwing. Caught here, it becomes a fault line and
  // the remaining items are still checked.
  try {
    program = commandInterpreter(settings_, ownPath_);
  } catch (const FatalError& error) {
    add(fault(error.hostDetail() + ": " + change));
    return std::nullopt;
  }
  if (const std::optional<PathFault> why = programFault(program)) {
    add(fault("the interpreter " + program + " (" + source + "): " + hostWords(*why) + ": " + change));
    return std::nullopt;
  }
  add(ok("the interpreter is " + program + " (" + source + "), runnable by " + who_));
  return program;
}

void Check::unsafeFiles(const ToolFilePolicy& policy, const std::string& tools, const std::string& interpreter) {
  // The views point into the layout's own strings, which outlive this call.
  std::vector<std::string_view> commands(layout_.toolCommands.begin(), layout_.toolCommands.end());
  const std::vector<UnsafeToolFile> unsafe = unsafeToolFiles(
      policy, toolFilePaths(policy, tools, interpreter, layout_.setupTarget,
                            lookedUpPaths(commands, searchPathOf(settings_), tools)));
  // Looked up so that a finding about the setup target can be told from the others by its path,
  // which the text function is given as a flag.
  const EntryLookup setup = lookUpEntry(tools, layout_.setupTarget);
  const std::string setupPath = setup.status == LookupStatus::found ? entryPath(tools, setup.name) : std::string();
  for (const UnsafeToolFile& file : unsafe) add(fault(unsafeToolFileCheckText(file, who_, file.path == setupPath)));
  if (!unsafe.empty()) return;
  // Only two wordings are needed, as run does not come here when the rule is none.
  if (policy.rule == ToolFilePolicy::Rule::roots)
    add(ok("no other account can change the files that root's jobs run"));
  else
    add(ok(who_ + " can change none of the files that the jobs run"));
}

void Check::loginFiles() {
  // Root can change everything: the question is for the operators' accounts.
  if (::geteuid() == 0) return;
  const std::vector<LoginFileFinding> found = changeableLoginFiles(start_.account.home);
  for (const LoginFileFinding& finding : found) add(fault(loginFileFaultText(finding, who_)));
  if (found.empty()) {
    add(ok(who_ + " can change none of its login's own files (" +
           (start_.account.home.empty() ? std::string("it has no home") : "the home " + start_.account.home) +
           ", ~/.ssh, ~/.ssh/authorized_keys, ~/.pam_environment)"));
  }
}

void Check::loginShell() {
  const std::string& shell = start_.account.shell;
  // The variable has the function's name and is already in scope in its own initializer, so the
  // call must be qualified with svmenu::.
  const bool isThisProgram = svmenu::isThisProgram(shell, ownPath_);
  // An account checking itself is told its shell as plain information, with no fault whatever it
  // is. Only a check asked for by name judges whether that account's logins reach this program.
  if (!start_.named) {
    if (start_.login) {
      add(ok(who_ + "'s login shell is " + shell + ": this is the set-up that " + who_ + "'s logins meet"));
    } else {
      add(ok(who_ + "'s login shell is " + (shell.empty() ? std::string("not set") : shell) +
             ": this is the set-up of a start outside a login (the environment, then " +
             settingsPath_ + ")"));
    }
    return;
  }
  if (isThisProgram) {
    add(ok(who_ + "'s login shell is " + shell));
  } else if (fs::path(shell).filename() == "svmenu" && ::access(shell.c_str(), X_OK) == 0) {
    add(warning(who_ + "'s login shell is " + shell + ", another svmenu than the one checking (" + ownPath_ +
                "): run that one's check, or usermod -s " + ownPath_ + " " + who_));
  } else {
    add(fault(who_ + "'s login shell is " + (shell.empty() ? std::string("not set") : shell) +
              ", not svmenu, so a login of " + who_ + " is no menu: usermod -s " + ownPath_ + " " + who_));
  }
}

void Check::systemLogger() {
  // As the job log reaches it, and never waiting on it longer.
  const LoggerConnection logger = connectToLogger(
      std::string(devLogPath), std::chrono::steady_clock::now() + SyslogSystemLog::streamPatience);
  if (logger.socket) {
    add(ok("a system logger listens at /dev/log"));
    return;
  }
  const int error = logger.error;
  // The error number tells the cases apart: a full queue or a timeout means a listener that does
  // not accept, ENOENT that there is no socket, ECONNREFUSED a socket with nobody behind it. All
  // of them stay warnings.
  if (error == EAGAIN || error == ETIMEDOUT) {
    add(warning("the system logger at /dev/log takes no connection now (it has stopped reading), so the jobs' "
                "lines are dropped: restart it"));
  } else if (error == ENOENT || error == ECONNREFUSED) {
    add(warning("no system logger listens at /dev/log, so the jobs go unlogged: start one (systemd-journald or "
                "rsyslog)"));
  } else {
    add(warning("the system logger at /dev/log cannot be reached by " + who_ + " (" + std::strerror(error) +
                "), so the jobs go unlogged: let every account write to it"));
  }
}

}  // namespace

std::string checkLineText(const CheckLine& line) {
  // No default label, so a compiler can point out a verdict added later and not handled here. The
  // fault case leaves the switch so that the function ends in a return on every path.
  switch (line.verdict) {
    case Verdict::ok: return "ok: " + line.text;
    case Verdict::warning: return "warning: " + line.text;
    case Verdict::fault: break;
  }
  return "fault: " + line.text;
}

std::vector<CheckLine> checkSetup(const ToolLayout& layout, const CheckedStart& start,
                                  const std::vector<std::string>& environment, const std::string& settingsPath,
                                  const std::string& ownPath) {
  return Check(layout, start, ownPath).run(environment, settingsPath);
}

// Warnings do not count: ok and warning give 0, while ok, fault and warning give 1. An empty list
// gives 0.
int checkStatus(const std::vector<CheckLine>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const CheckLine& line) { return line.verdict == Verdict::fault; })
             ? 1
             : 0;
}

}  // namespace svmenu
