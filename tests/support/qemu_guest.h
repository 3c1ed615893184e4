#pragma once
// A QEMU guest for end-to-end tests on a real kernel: a PC with the standard
// VGA, its PS/2 keyboard typed on through QMP, its PC speaker heard through
// the wav audio back end (speaker_tones.h), the kernel's log on the first
// serial port and an agent of the test's own on the second, one command a
// line. No network, no disk: everything the guest has is in its initramfs.
//
// KVM runs the guest where it can: some hosts' /dev/kvm runs only kernels
// built for that host, and a stock kernel hangs there before its first word.
// So a guest under KVM that does not come up in time is stopped and booted
// again under TCG, and the failed try is remembered in `kvmVerdict` (when
// given) for this QEMU, host kernel and guest kernel, so that later boots go
// straight to TCG.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/guest_unavailable.h"
#include "support/line_socket.h"
#include "support/qmp_connection.h"
#include "support/speaker_tones.h"

namespace svmenu::testing {

struct GuestSettings {
  std::filesystem::path kernel;
  std::filesystem::path initramfs;
  std::string commandLine;
  // Sockets, the serial log, QEMU's own messages and the speaker's FIFO;
  // screendumps too.
  std::filesystem::path runDirectory;
  std::filesystem::path kvmVerdict;  // empty: KVM is tried every time
  // The agent's first line once the guest is up.
  std::string readyLine = "agent ready";
  std::chrono::seconds kvmBoot{20};
  std::chrono::seconds tcgBoot{150};
};

class QemuGuest {
public:
  // Boots the guest and waits for the agent's ready line. Throws
  // GuestUnavailable when qemu-system-x86_64 is missing or no guest comes up
  // (the reason names the kernel's last words).
  explicit QemuGuest(GuestSettings settings);
  // Stops QEMU if it still runs.
  ~QemuGuest();
  QemuGuest(const QemuGuest&) = delete;
  QemuGuest& operator=(const QemuGuest&) = delete;

  // "kvm" or "tcg".
  const std::string& accelerator() const { return accelerator_; }

  // The agent's one-line answer to `command`. Throws std::runtime_error when
  // none comes.
  std::string ask(const std::string& command, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  QmpConnection& monitor() { return *monitor_; }
  const SpeakerTones& speaker() const { return *speaker_; }

  // Stops the guest and QEMU; what the speaker sounded is complete then.
  void powerOff();
  // The last lines the guest's kernel wrote on its serial console.
  std::string kernelLog() const;

private:
  bool boot(const std::string& accelerator, std::chrono::seconds patience);
  void stopQemu();

  GuestSettings settings_;
  std::string accelerator_;
  pid_t qemu_ = -1;
  std::unique_ptr<SpeakerTones> speaker_;
  std::optional<LineSocket> agent_;
  std::optional<QmpConnection> monitor_;
};

}  // namespace svmenu::testing
