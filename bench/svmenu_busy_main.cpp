// The benchmark's busy variant: svmenu whose wait for a key polls again and
// again without a pause, as the PC program's own loop did. Everything but the
// wait is the program's own; it is never installed.
#include <string>

#include "console/console.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "posix/environment.h"
#include "posix/login/settings_order.h"
#include "posix/own_executable_path.h"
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
  // Read once, as svmenu does: the bundled interpreter is beside the program.
  const std::string ownPath = svmenu::ownExecutablePath();
  // As svmenu settles them outside a login, with no settings file.
  const svmenu::SettledSettings settled = svmenu::settleSettings(false, {}, svmenu::environmentEntries(), ownPath);
  svmenu::ProcessSignals signals;
  svmenu::PosixTerminal terminal(signals);
  BusyTerminal busy(terminal);
  svmenu::Console console(busy);
  // No guard of the tool's files: the variant, never installed, runs every
  // job's files as they are.
  svmenu::PosixDosHost host(signals, settled.settings, settled.jobEnvironment, {}, ownPath);
  return svmenu::runProgram(console, svmenu::jobLauncher(host));
}
