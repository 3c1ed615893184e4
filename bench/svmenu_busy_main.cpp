// The benchmark's busy variant: svmenu whose wait for a key polls again and
// again without a pause, as the PC program's own loop did. Everything but the
// wait is the program's own; it is never installed.
#include "console/console.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "posix/drive_mapping.h"
#include "posix/posix_dos_host.h"
#include "posix/tty/posix_terminal.h"

namespace {

// Passes every call on, but waits for a key by asking for one without
// waiting until there is one.
class BusyTerminal final : public svmenu::Terminal {
public:
  explicit BusyTerminal(svmenu::Terminal& inner) : inner_(inner) {}

  void present(const svmenu::Screen& screen) override { inner_.present(screen); }
  std::string readKey(svmenu::KeyWait) override {
    for (;;) {
      std::string key = inner_.readKey(svmenu::KeyWait::no);
      if (!key.empty()) return key;
    }
  }
  void discardPendingKeys() override { inner_.discardPendingKeys(); }
  void bell() override { inner_.bell(); }
  bool interactive() const override { return inner_.interactive(); }
  void pause(std::chrono::milliseconds length) override { inner_.pause(length); }
  void handOver(const svmenu::Screen& screen) override { inner_.handOver(screen); }
  void takeBack() override { inner_.takeBack(); }
  std::optional<svmenu::Position> cursorPosition() override { return inner_.cursorPosition(); }
  void keepChildOutput() override { inner_.keepChildOutput(); }
  void cleared(const svmenu::Screen& screen) override { inner_.cleared(screen); }
  void finish(const svmenu::Screen& screen) override { inner_.finish(screen); }

private:
  svmenu::Terminal& inner_;
};

}  // namespace

int main() {
  svmenu::anchorDriveC();
  svmenu::PosixTerminal terminal;
  BusyTerminal busy(terminal);
  svmenu::Console console(busy);
  svmenu::PosixDosHost host;
  return svmenu::runProgram(console, svmenu::jobLauncher(host));
}
