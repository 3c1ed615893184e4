/*
 * Starts QEMU as a child process and talks to it over two Unix sockets, one to the agent in the
 * guest and one to QEMU's monitor. The constructor picks the accelerator and calls boot, which
 * spawns the process, connects both sockets and reads the agent's lines until the ready line.
 * After that ask uses the agent, and powerOff ends QEMU through the monitor. The child's pid is
 * the state these steps share: stopQemu kills and reaps whatever it names and sets it back to -1,
 * and boot calls it first so that two QEMUs never share the run directory.
 */
#include "support/qemu_guest.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "support/host_fixture.h"
#include "support/shell_command.h"

extern char** environ;

namespace svmenu::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* qemuProgram = "qemu-system-x86_64";

// What a failed KVM try is remembered by: a new QEMU, host kernel or guest
// kernel is tried again.
std::string kvmTrial(const GuestSettings& settings) {
  utsname host{};
  ::uname(&host);
  const std::string qemu = runShellCommand(std::string(qemuProgram) + " --version | head -n 1").output;
  // The canonical path follows symbolic links, so a link moved to another kernel file gives
  // another text and KVM gets a new try.
  return qemu + host.release + "\n" + fs::canonical(settings.kernel).string() + "\n";
}

bool kvmUsable() { return ::access("/dev/kvm", R_OK | W_OK) == 0; }

// The order of the two -serial options matters: the first becomes the guest's first port, which
// takes the log, and the second the agent's. With wait=off QEMU runs on without waiting for a
// client on its sockets.
std::vector<std::string> qemuArguments(const GuestSettings& s, const std::string& accelerator) {
  const fs::path& run = s.runDirectory;
  return {qemuProgram,
          "-accel", accelerator,
          "-machine", "pc,pcspk-audiodev=speaker",
          "-m", "512",
          "-nodefaults", "-no-reboot", "-nic", "none",
          "-vga", "std", "-display", "none",
          "-kernel", s.kernel.string(),
          "-initrd", s.initramfs.string(),
          "-append", s.commandLine,
          "-chardev", "file,id=log,path=" + (run / "serial.log").string(), "-serial", "chardev:log",
          "-chardev", "socket,id=agent,path=" + (run / "agent.sock").string() + ",server=on,wait=off",
          "-serial", "chardev:agent",
          "-qmp", "unix:" + (run / "qmp.sock").string() + ",server=on,wait=off",
          "-audiodev", "wav,id=speaker,path=" + (run / "speaker.wav").string() + "," + SpeakerTones::audiodevFormat};
}

}  // namespace

QemuGuest::QemuGuest(GuestSettings settings) : settings_(std::move(settings)) {
  if (!onPath(qemuProgram)) throw GuestUnavailable(std::string(qemuProgram) + " is missing");
  fs::create_directories(settings_.runDirectory);
  speaker_ = std::make_unique<SpeakerTones>(settings_.runDirectory / "speaker.wav");

  // A verdict file that cannot be read compares unequal to any text, so it counts as no earlier
  // failure.
  const bool kvmFailedBefore =
      !settings_.kvmVerdict.empty() && readFile(settings_.kvmVerdict) == kvmTrial(settings_);
  if (kvmUsable() && !kvmFailedBefore) {
    if (boot("kvm", settings_.kvmBoot)) return;
    // Written only after a boot that started QEMU and did not come up; a QEMU that cannot be
    // spawned throws out of boot and leaves no verdict.
    if (!settings_.kvmVerdict.empty()) writeFile(settings_.kvmVerdict, kvmTrial(settings_));
  }
  if (boot("tcg", settings_.tcgBoot)) return;
  throw GuestUnavailable("no guest boots under TCG within " + std::to_string(settings_.tcgBoot.count()) +
                         " s; QEMU said: " + readFile(settings_.runDirectory / "qemu-tcg.log").value_or("") +
                         "\nthe kernel's last words:\n" + kernelLog());
}

QemuGuest::~QemuGuest() { stopQemu(); }

bool QemuGuest::boot(const std::string& accelerator, std::chrono::seconds patience) {
  stopQemu();
  speaker_->clear();
  // Old socket files would stand in the way of the new QEMU's, and an old log would mix the words
  // of two boots in kernelLog.
  for (const char* name : {"agent.sock", "qmp.sock", "serial.log"}) fs::remove(settings_.runDirectory / name);

  const std::vector<std::string> arguments = qemuArguments(settings_, accelerator);
  std::vector<char*> argv;
  // The pointers lead into `arguments`, which must stay alive and unchanged until the spawn is
  // done.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string messages = (settings_.runDirectory / ("qemu-" + accelerator + ".log")).string();
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of the log, since the actions run in order and stderr is to share that
  // file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int failed = ::posix_spawnp(&qemu_, qemuProgram, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    // The pid is unspecified after a failed spawn; -1 keeps stopQemu from signalling some other
    // process.
    qemu_ = -1;
    throw GuestUnavailable(std::string(qemuProgram) + " cannot be started");
  }

  // One deadline for the whole boot: with 20 s of patience and 3 s spent on connecting, the first
  // line may take 17 s.
  const auto end = std::chrono::steady_clock::now() + patience;
  const auto left = [&] {
    return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
  };
  agent_ = LineSocket::connect(settings_.runDirectory / "agent.sock", 10s);
  monitor_ = QmpConnection::connect(settings_.runDirectory / "qmp.sock", 10s);
  if (!agent_ || !monitor_) return false;
  for (;;) {
    // Lines before the ready line are dropped, and each one shortens the time left for the next.
    const auto line = agent_->readLine(left());
    if (!line) return false;
    if (*line == settings_.readyLine) break;
  }
  accelerator_ = accelerator;
  return true;
}

std::string QemuGuest::ask(const std::string& command, std::chrono::milliseconds timeout) {
  if (!agent_) throw std::runtime_error("no guest");
  agent_->sendLine(command);
  const auto answer = agent_->readLine(timeout);
  if (!answer) throw std::runtime_error("the guest's agent did not answer " + command);
  return *answer;
}

void QemuGuest::powerOff() {
  if (qemu_ < 0) return;
  try {
    if (monitor_) monitor_->execute("quit");
  } catch (const std::exception&) {
    // QEMU may close the socket before it answers.
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + 10s;
  // Ends as soon as waitpid gives anything but 0, which may already have reaped the child, or
  // after 10 s, when stopQemu kills it.
  while (::waitpid(qemu_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  stopQemu();
  // The last of the sound QEMU flushed as it closed the file.
  std::this_thread::sleep_for(200ms);
}

void QemuGuest::stopQemu() {
  agent_.reset();
  monitor_.reset();
  if (qemu_ < 0) return;
  // Only 0 means that the child still runs. If it was reaped in powerOff, waitpid gives -1 and no
  // signal goes to a pid that may by then belong to another process.
  if (::waitpid(qemu_, nullptr, WNOHANG) == 0) {
    ::kill(qemu_, SIGKILL);
    while (::waitpid(qemu_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  qemu_ = -1;
}

std::string QemuGuest::kernelLog() const {
  const std::string log = readFile(settings_.runDirectory / "serial.log").value_or("");
  // Keeps the last 4000 bytes, so the text can begin in the middle of a line.
  return log.size() > 4000 ? log.substr(log.size() - 4000) : log;
}

}  // namespace svmenu::testing
