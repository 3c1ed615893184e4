// The benchmark's busy variant: svmenu whose wait for a key polls again and
// again without a pause, as the PC program's own loop did. Everything but the
// wait is the program's own; it is never installed.
#include "console/console.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "posix/drive_mapping.h"
#include "posix/posix_dos_host.h"
#include "posix/process_signals.h"
#include "posix/tty/posix_terminal.h"
#include "support/forwarding_terminal.h"

namespace {

// Passes every call on, but waits for a key by asking for one without
// waiting until there is one.
class BusyTerminal final : public svmenu::testing::ForwardingTerminal {
public:
  using ForwardingTerminal::ForwardingTerminal;

  std::string readKey(svmenu::KeyWait) override {
    for (;;) {
      std::string key = ForwardingTerminal::readKey(svmenu::KeyWait::no);
      if (!key.empty()) return key;
    }
  }
};

}  // namespace

int main() {
  svmenu::anchorDriveC();
  svmenu::ProcessSignals signals;
  svmenu::PosixTerminal terminal(signals);
  BusyTerminal busy(terminal);
  svmenu::Console console(busy);
  svmenu::PosixDosHost host(signals);
  return svmenu::runProgram(console, svmenu::jobLauncher(host));
}
