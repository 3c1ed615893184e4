// svmenu at a server's own screen: the Linux console, in a QEMU guest booted
// on Debian's kernel, once in VGA text mode and once on a framebuffer console
// (the bochs DRM driver under fbcon). Keys go in through the guest's PS/2
// keyboard, so they pass the kernel's keyboard driver and keymap; the cells
// come back from /dev/vcsa1 and /dev/vcsu1 through the guest's agent, and are
// compared with the pictures the pty tests use; the bells are heard from the
// PC speaker. One boot per console kind: the checks follow each other in it.
//
// Run alone: ctest -R LinuxConsole (see CONTRIBUTING.md). A failed check
// leaves a screendump (PNG) in build-test/linux-console/KIND/.
#include <gtest/gtest.h>

#include <iostream>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/enlarge_notice.h"
#include "guest_image.h"
#include "support/console_cells.h"
#include "support/debian_kernel.h"
#include "support/qemu_guest.h"
#include "support/screen_fixtures.h"

namespace svmenu::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Time enough under TCG on a loaded machine for a screen to be drawn or a
// job to run; each wait ends as soon as its screen is there.
constexpr auto patience = 60s;
// A screen that has not changed for this long is the one to judge.
constexpr auto settled = 10s;
// How long a key that must change nothing is given to change something.
constexpr auto keySettles = 250ms;
// After a job, before the next key: its second bell comes a quarter of a
// second after the first, and a key before it would drop it.
constexpr auto bothBells = 700ms;

const fs::path buildTree = fs::path(SVMENU_BUILD_DIR) / "linux-console";

struct ConsoleKind {
  const char* name;         // as svmenu.console= tells the guest's init
  const char* options;      // the kernel's command line, beyond the common part
  std::vector<std::string> modules;
  int columns;              // the console's size
  int rows;
};

const ConsoleKind textMode{"text", "nomodeset", {"pcspkr"}, 80, 25};
// 800 x 600 with the 8 x 16 font: the menu in the top left corner of a
// larger console.
const ConsoleKind framebuffer{"framebuffer", "video=800x600", {"pcspkr", "bochs"}, 100, 37};

std::string nameOf(const ::testing::TestParamInfo<ConsoleKind>& info) { return info.param.name; }
void PrintTo(const ConsoleKind& kind, std::ostream* out) { *out << kind.name; }

// The 30 keys that must change nothing at the menu, as QEMU's key codes
// pressed together.
const std::vector<std::vector<std::string>> idleKeys = {
    {"f1"}, {"f2"}, {"f3"}, {"f4"}, {"f5"}, {"f6"}, {"f7"}, {"f8"}, {"f9"}, {"f10"}, {"f11"}, {"f12"},
    {"up"}, {"down"}, {"left"}, {"right"},
    {"esc"},
    {"alt", "1"}, {"alt", "2"}, {"alt", "3"}, {"alt", "5"},
    {"ctrl", "c"}, {"ctrl", "backslash"}, {"ctrl", "z"},
    {"ret"},
    {"a"}, {"x"},
    // The keypad with Num Lock off, as the console starts: End and the 5.
    {"kp_1"}, {"kp_5"}, {"kp_enter"},
};

std::string keyName(const std::vector<std::string>& codes) {
  std::string name;
  for (const std::string& code : codes) name += (name.empty() ? "" : "+") + code;
  return name;
}

class LinuxConsole : public ::testing::TestWithParam<ConsoleKind> {
protected:
  void SetUp() override {
    const ConsoleKind& kind = GetParam();
    runDirectory_ = buildTree / kind.name;
    fs::remove_all(runDirectory_);
    fs::create_directories(runDirectory_);
    try {
      const GuestKernel kernel = debianKernel(buildTree / "kernel", framebuffer.modules);
      writeGuestImage(kernel,
                      {{textMode.name, loadOrder(kernel, textMode.modules)},
                       {framebuffer.name, loadOrder(kernel, framebuffer.modules)}},
                      runDirectory_ / "initramfs.cpio");
      GuestSettings settings;
      settings.kernel = kernel.image;
      settings.initramfs = runDirectory_ / "initramfs.cpio";
      settings.commandLine = std::string("console=ttyS0 quiet panic=-1 consoleblank=0 svmenu.console=") +
                             kind.name + " " + kind.options;
      settings.runDirectory = runDirectory_;
      settings.kvmVerdict = buildTree / "kvm-verdict";
      const auto start = Clock::now();
      guest_ = std::make_unique<QemuGuest>(settings);
      std::cout << "booted under " << guest_->accelerator() << " in "
                << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() << " ms\n";
    } catch (const GuestUnavailable& why) {
      GTEST_SKIP() << why.what();
    }
  }

  ConsoleCells cells() { return parsedCells(guest_->ask("cells")); }

  // The agent's "cells VCSA VCSU".
  static ConsoleCells parsedCells(const std::string& answer) {
    const auto first = answer.find(' ');
    const auto second = answer.find(' ', first + 1);
    const auto parsed = answer.rfind("cells ", 0) == 0 && second != std::string::npos
                            ? consoleCellsFromHex(std::string_view(answer).substr(first + 1, second - first - 1),
                                                  std::string_view(answer).substr(second + 1))
                            : std::nullopt;
    if (!parsed) throw std::runtime_error("the agent's cells make no screen: " + answer.substr(0, 80));
    return *parsed;
  }

  std::string checksum() { return guest_->ask("sum"); }
  std::string status() { return guest_->ask("status"); }
  // The status once svmenu has ended, or "status running" after `patience`.
  std::string statusAtTheEnd() {
    const auto end = Clock::now() + patience;
    for (;;) {
      std::string now = status();
      if (now != "status running" || Clock::now() >= end) return now;
      std::this_thread::sleep_for(100ms);
    }
  }
  std::string jobsRun() { return guest_->ask("ran"); }

  // The cells once `done` holds for them, or as they stand when they have
  // not changed for `settled` (a wrong screen that stays), or after
  // `patience`.
  ConsoleCells cellsOnce(const std::function<bool(const ConsoleCells&)>& done) {
    const auto end = Clock::now() + patience;
    std::string last;
    auto lastChange = Clock::now();
    for (;;) {
      const std::string answer = guest_->ask("cells");
      ConsoleCells now = parsedCells(answer);
      if (done(now)) return now;
      if (answer != last) {
        last = answer;
        lastChange = Clock::now();
      }
      if (Clock::now() - lastChange >= settled || Clock::now() >= end) return now;
      std::this_thread::sleep_for(100ms);
    }
  }

  // The console against a screen model: every cell of its top left 80 x 25
  // and the cursor. A screendump named after the check is kept when they
  // differ.
  ::testing::AssertionResult shows(const std::string& check, const ConsoleCells& console, const Screen& model) {
    std::string report = differences(console, model);
    if (console.cursor != model.cursor())
      report += "cursor at " + std::to_string(console.cursor.row) + "," + std::to_string(console.cursor.column) +
                ", model " + std::to_string(model.cursor().row) + "," + std::to_string(model.cursor().column) + "\n";
    if (report.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check << ":\n" << report << console.text() << keepScreendump(check);
  }

  // Waits for the model's screen, then compares with it.
  ::testing::AssertionResult comesToShow(const std::string& check, const Screen& model) {
    const ConsoleCells console = cellsOnce([&](const ConsoleCells& c) {
      return differences(c, model).empty() && c.cursor == model.cursor();
    });
    return shows(check, console, model);
  }

  std::string keepScreendump(const std::string& check) {
    const fs::path png = runDirectory_ / (check + ".png");
    try {
      guest_->monitor().screendump(png);
      return "screendump: " + png.string();
    } catch (const std::exception& failed) {
      return std::string("no screendump: ") + failed.what();
    }
  }

  void press(const std::vector<std::string>& codes) { guest_->monitor().sendKey(codes); }

  fs::path runDirectory_;
  std::unique_ptr<QemuGuest> guest_;
};

// The notice that stands in for the menu while the console is too small: its
// lines from the top left, in the console's default colours, blanks after.
std::string noticeDifferences(const ConsoleCells& console) {
  const std::vector<std::string> lines = enlargeNoticeLines(console.rows, console.columns);
  std::string report;
  for (int row = 1; row <= console.rows; ++row) {
    std::string want = row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    want.resize(static_cast<std::size_t>(console.columns), ' ');
    if (console.rowText(row) != want) report += "row " + std::to_string(row) + ": \"" + console.rowText(row) + "\"\n";
    for (int column = 1; column <= console.columns; ++column)
      if (console.at(row, column).attribute != 0x07) {
        report += "row " + std::to_string(row) + " col " + std::to_string(column) + ": not in the default colours\n";
        break;
      }
  }
  return report;
}

TEST_P(LinuxConsole, TheMenuItsJobsTheNoticeTheClosingScreenAndTheBells) {
  const ConsoleKind& kind = GetParam();
  const std::string running = "status running";

  // The main menu, every cell, with the cursor after the prompt's marker, in
  // the top left corner of a console of the kind's size (the framebuffer's
  // is larger than the VGA text mode's: fbcon has taken tty1 over).
  ASSERT_TRUE(comesToShow("menu", menuAtThePrompt({}))) << guest_->kernelLog();
  const ConsoleCells menu = cells();
  EXPECT_EQ(menu.columns, kind.columns);
  EXPECT_EQ(menu.rows, kind.rows);
  const std::string menuSum = checksum();

  // Keys that must change nothing: not a cell, not a job, not the end. The
  // first that changes the console is reported, and the rest are left: they
  // would start from another screen.
  for (const auto& codes : idleKeys) {
    press(codes);
    std::this_thread::sleep_for(keySettles);
    if (checksum() == menuSum) continue;
    ADD_FAILURE() << keyName(codes) << " changed the console: "
                  << shows("key-" + keyName(codes), cells(), menuAtThePrompt({})).message();
    break;
  }
  EXPECT_EQ(status(), running);

  // Job 1, really run in the guest (after those keys, which it queued
  // behind), and its mark; then job 3 and both marks.
  press({"1"});
  EXPECT_TRUE(comesToShow("marks-after-1", menuAtThePrompt({1})));
  EXPECT_EQ(jobsRun(), "ran BACKUP MODE=FULL;") << "the keys above started a job, or job 1 did not run";
  std::this_thread::sleep_for(bothBells);
  press({"3"});
  EXPECT_TRUE(comesToShow("marks-after-1-and-3", menuAtThePrompt({1, 3})));
  EXPECT_EQ(jobsRun(), "ran BACKUP MODE=FULL;BACKUP MODE=INCR;");
  std::this_thread::sleep_for(bothBells);

  // At 40 x 25 the notice stands in for the menu, and 1 and 5 do nothing
  // under it; at the console's own size again the menu comes back whole.
  EXPECT_EQ(guest_->ask("size 40 25"), "ok");
  const ConsoleCells notice = cellsOnce([](const ConsoleCells& c) { return noticeDifferences(c).empty(); });
  EXPECT_EQ(notice.columns, 40);
  EXPECT_EQ(noticeDifferences(notice), "") << notice.text() << keepScreendump("notice");
  const std::string noticeSum = checksum();
  press({"1"});
  press({"5"});
  std::this_thread::sleep_for(4 * keySettles);
  EXPECT_EQ(checksum(), noticeSum) << cells().text() << keepScreendump("keys-under-the-notice");
  EXPECT_EQ(status(), running);
  EXPECT_EQ(guest_->ask("size " + std::to_string(kind.columns) + " " + std::to_string(kind.rows)), "ok");
  EXPECT_TRUE(comesToShow("menu-after-the-notice", menuAtThePrompt({1, 3})));
  EXPECT_EQ(jobsRun(), "ran BACKUP MODE=FULL;BACKUP MODE=INCR;");

  // 5: the closing screen, exit status 0, the cursor below the box; and
  // still there 3 s later.
  press({"5"});
  EXPECT_EQ(statusAtTheEnd(), "status 0");
  EXPECT_TRUE(shows("closing-screen", cells(), closingScreenShown()));
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(shows("closing-screen-3-s-later", cells(), closingScreenShown()));

  // Two tones for each job, not one: the second bell a quarter of a second
  // after the first.
  guest_->powerOff();
  const std::vector<SpeakerTone> tones = guest_->speaker().tones();
  std::string heard;
  for (const SpeakerTone& tone : tones)
    heard += std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(tone.start - tones[0].start).count()) +
             " ms (" + std::to_string(tone.bytes) + " bytes) ";
  ASSERT_EQ(tones.size(), 4u) << "tones at " << heard;
  for (const std::size_t first : {0u, 2u}) {
    const auto gap = tones[first + 1].start - tones[first].start;
    EXPECT_GT(gap, 150ms) << "tones at " << heard;
    EXPECT_LT(gap, 400ms) << "tones at " << heard;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinuxConsole, ::testing::Values(textMode, framebuffer), nameOf);

}  // namespace
}  // namespace svmenu::testing
