// The two bells after a job, end to end in a pseudo-terminal: the second a
// quarter of a second after the first, with the next screen already drawn,
// and none at all once a key has come between them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/control_sequences.h"
#include "console/bell_pacing.h"
#include "support/drive_with_setups.h"
#include "support/emulated_terminal.h"
#include "support/host_fixture.h"
#include "support/pty_session.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EmulatedTerminal;
using testing::PtySession;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{60'000};
// How far from a quarter of a second the second bell may come: the wait
// wakes on time, and the test's reader may see the bytes a little late.
constexpr std::chrono::milliseconds bellSlack{50};

PtySession::Condition bellsAtLeast(int count) {
  return [count](const EmulatedTerminal& screen) { return screen.bells() >= count; };
}

// A drive C whose BACKUP and RESTORE note each start in CALLS and then run
// the test's sh, through the real svcmd (the one beside svmenu).
class BellDrive : public testing::DriveWithSetups {
public:
  explicit BellDrive(const std::string& ending = "exit 0") {
    for (const char* name : {"BACKUP", "RESTORE"}) {
      testing::writeExecutable(tools() / name, "#!/bin/sh\necho " + std::string(name) + " >> '" +
                                                   calls().string() + "'\n" + ending + "\n");
    }
  }
  fs::path calls() const { return tools() / "CALLS"; }

  std::unique_ptr<PtySession> startMenu() const {
    testing::PtyOptions options;
    options.environment = {{"SVMENU_DRIVE_C", drive().string()}, {"COMSPEC", std::nullopt}};
    auto session = PtySession::start({SVMENU_BINARY}, std::move(options));
    EXPECT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    return session;
  }
};

// The emulator fed with the output up to (not including) its `n`th bell
// from `from`, the offset of that bell: the screen as it stood just before.
struct BeforeBell {
  std::unique_ptr<EmulatedTerminal> screen;
  std::size_t offset = std::string::npos;
};
BeforeBell screenBeforeBell(const std::string& output, int n) {
  std::size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) {
    at = output.find(bellCharacter, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  auto screen = std::make_unique<EmulatedTerminal>();
  screen->feed(std::string_view(output).substr(0, at));
  return {std::move(screen), at};
}

::testing::AssertionResult aQuarterSecondApart(const std::vector<PtySession::Clock::time_point>& bells) {
  if (bells.size() != 2) return ::testing::AssertionFailure() << bells.size() << " bells";
  const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(bells[1] - bells[0]);
  if (gap < bellSpacing - bellSlack || gap > bellSpacing + bellSlack)
    return ::testing::AssertionFailure() << "the second bell came " << gap.count() << " ms after the first";
  return ::testing::AssertionSuccess();
}

// A tool that ends with 0: the first bell as its screen is cleared, the menu
// drawn right after it, and the second bell a quarter of a second later
// while the menu waits for its key. A tool that fails: the first bell with
// its status line, the second while the line waits for its key.
TEST(BellsInTerminal, TheSecondBellComesAQuarterSecondAfterTheFirstWithTheNextScreenInView) {
  const struct {
    const char* ending;
    int row;  // where the waiting screen shows `text`
    std::string_view text;
    bool drawnAtFirstBell;
  } cases[] = {
      {"exit 0", 22, prompt, false},
      {"echo 'drive A: not ready'; exit 3", 2, "The tool ended with status 3.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    BellDrive drive(c.ending);
    auto session = drive.startMenu();
    session->send("1");
    ASSERT_TRUE(session->waitUntil(bellsAtLeast(2), patience)) << session->screenText();
    ASSERT_TRUE(session->waitUntilQuiet(2 * bellSpacing, patience));
    EXPECT_TRUE(aQuarterSecondApart(session->bellTimes()));

    const std::string output = session->output();
    const BeforeBell first = screenBeforeBell(output, 1);
    const BeforeBell second = screenBeforeBell(output, 2);
    ASSERT_TRUE(first.screen && second.screen);
    EXPECT_EQ(first.screen->rowText(c.row).find(c.text) != std::string::npos, c.drawnAtFirstBell)
        << session->screenText();
    EXPECT_NE(second.screen->rowText(c.row).find(c.text), std::string::npos)
        << "not yet drawn at the second bell\n" << session->screenText();
    // Nothing but the bell itself came with the second: the screen was done.
    EXPECT_EQ(output.substr(second.offset), bellCharacter);
    EXPECT_EQ(testing::readLines(drive.calls()), std::vector<std::string>{"BACKUP"});
  }
}

// A key that comes between the bells is acted on at once: its job starts
// before the second bell was due, and that bell never sounds, neither
// before the job nor after it. The next job's own two bells follow its end.
TEST(BellsInTerminal, AKeyBetweenTheBellsStartsItsJobAtOnceAndDropsTheSecondBell) {
  BellDrive drive;
  auto session = drive.startMenu();
  const testing::OutputMark before = session->mark();
  session->send("1");
  ASSERT_TRUE(session->waitUntil([](const EmulatedTerminal& screen) {
    return screen.bells() >= 1 && screen.rowText(22).find(prompt) != std::string::npos;
  }, patience)) << session->screenText();
  session->send("4");
  ASSERT_TRUE(session->waitUntil(bellsAtLeast(3), patience)) << session->screenText();
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  ASSERT_TRUE(session->waitUntilQuiet(2 * bellSpacing, patience));
  EXPECT_EQ(testing::readLines(drive.calls()), (std::vector<std::string>{"BACKUP", "RESTORE"}));

  // Job 4 was handed the terminal (the cursor shown for it) before any other
  // bell, sooner than the second bell was due.
  const std::string output = session->outputSince(before);
  const std::size_t firstBell = output.find(bellCharacter);
  ASSERT_NE(firstBell, std::string::npos);
  const std::size_t handOver = output.find(showCursor, firstBell);
  ASSERT_NE(handOver, std::string::npos);
  EXPECT_EQ(output.find(bellCharacter, firstBell + 1), output.find(bellCharacter, handOver))
      << "a bell between the key and its job";
  std::optional<PtySession::Clock::time_point> handedOver;
  for (const testing::OutputChunk& chunk : session->chunksSince(before)) {
    if (chunk.offset + chunk.size > handOver + before.bytes) {
      handedOver = chunk.at;
      break;
    }
  }
  ASSERT_TRUE(handedOver);
  const std::vector<PtySession::Clock::time_point> bells = session->bellTimes();
  ASSERT_EQ(bells.size(), 3u);
  EXPECT_LT(*handedOver - bells[0], bellSpacing);
  // Job 4's own bells: both, a quarter of a second apart.
  EXPECT_TRUE(aQuarterSecondApart({bells[1], bells[2]}));

  session->send("5");
  EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  EXPECT_EQ(session->bells(), 3);
}

}  // namespace
}  // namespace svmenu
