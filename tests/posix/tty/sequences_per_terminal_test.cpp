// What svmenu sends under each terminal type people use: the first frame, the
// repaint after a job and the closing screen hold only control sequences of
// the closed set (support/sequence_audit.h), and libvterm shows each screen
// exactly. A type whose entry cannot move the cursor gets a one-line reason
// and status 1 instead, the terminal left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "posix/tty/terminfo.h"
#include "support/host_fixture.h"
#include "support/pty_session.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"
#include "support/sequence_audit.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;

// Some entries come with Debian's ncurses-term, kitty-terminfo and
// foot-terminfo (make test installs them); the bce and ech columns say what the
// entry lists, so a missing entry shows as a mismatch instead of passing as
// an unknown type.
struct TerminalType {
  const char* name;
  bool bce;
  bool ech;
};

std::ostream& operator<<(std::ostream& out, const TerminalType& type) { return out << type.name; }

const TerminalType terminalTypes[] = {
    {"xterm-256color", true, true},   {"xterm", true, true},
    {"tmux-256color", false, false},  {"screen-256color", false, false},
    {"screen", false, false},         {"rxvt-unicode-256color", true, true},
    {"linux", true, true},            {"vt220", false, true},
    {"st-256color", true, true},      {"alacritty", true, true},
    {"xterm-kitty", false, true},     {"foot", true, true},
    {"putty-256color", true, true},   {"vte-256color", true, true},
    {"konsole-256color", true, true},
};

std::string noneOutside(std::string_view bytes, const TerminalFeatures& features) {
  return sequencesOutsideTheSet(bytes, {features.eraseCharacters});
}

class MenuUnderTerminalType : public ::testing::Test {
protected:
  MenuUnderTerminalType() { std::filesystem::create_directories(drive_ / "SAVANTOR"); }

  std::unique_ptr<PtySession> start(std::optional<std::string> term) {
    PtyOptions options;
    // Jobs run through an interpreter that does nothing and writes nothing.
    options.environment = {{"SVMENU_DRIVE_C", drive_.path().string()}, {"COMSPEC", "/bin/true"}, {"TERM", term}};
    return PtySession::start({SVMENU_BINARY}, std::move(options));
  }

  // Runs the menu, job 1 and the end; checks each screen in libvterm and
  // every sequence of the three parts of the output against the set.
  void runAndAudit(std::optional<std::string> term, const TerminalFeatures& features) {
    auto run = start(term);
    const Screen unmarked = menuAtThePrompt(unmarkedGlyphs, unmarkedColours);
    // The check mark of entry 1, white on red.
    Screen afterJob = unmarked;
    afterJob.locate(9, 14);
    afterJob.setColors(7, 4);
    afterJob.write("\xFB");
    afterJob.locate(menuPromptCursor.row, menuPromptCursor.column);
    const auto shows = [](const Screen& model) {
      return [model](const EmulatedTerminal& terminal) { return differences(terminal, model).empty(); };
    };

    ASSERT_TRUE(run->waitUntil(shows(unmarked))) << run->differences(unmarked);
    ASSERT_TRUE(run->waitUntilQuiet(100ms));
    const std::string firstFrame = run->output();
    EXPECT_EQ(run->cursor(), menuPromptCursor);

    const OutputMark beforeJob = run->mark();
    run->send("1");
    ASSERT_TRUE(run->waitUntil([&](const EmulatedTerminal& t) { return t.bells() >= 2 && shows(afterJob)(t); }))
        << run->differences(afterJob);
    ASSERT_TRUE(run->waitUntilQuiet(100ms));
    const std::string repaint = run->outputSince(beforeJob);

    const OutputMark beforeEnd = run->mark();
    run->send("5");
    ASSERT_EQ(run->waitForExit(), 0) << run->screenText();
    EXPECT_EQ(run->differences(closingScreenShown()), "");
    const std::string closing = run->outputSince(beforeEnd);

    EXPECT_EQ(noneOutside(firstFrame, features), "") << "first frame";
    EXPECT_EQ(noneOutside(repaint, features), "") << "repaint after a job";
    EXPECT_EQ(noneOutside(closing, features), "") << "closing screen";
    for (const std::string_view part : {std::string_view(firstFrame), std::string_view(repaint),
                                        std::string_view(closing)})
      EXPECT_FALSE(controlFunctions(part).empty());
  }

  TempDirectory drive_;
};

class SequencesPerTerminal : public MenuUnderTerminalType,
                             public ::testing::WithParamInterface<TerminalType> {};

TEST_P(SequencesPerTerminal, OnlySequencesOfTheSetAndEveryScreenExact) {
  const TerminalFeatures features = describeTerminal(GetParam().name).features;
  ASSERT_TRUE(features.addressesCursor) << GetParam().name;
  ASSERT_EQ(features.backgroundColourErase, GetParam().bce)
      << "the terminfo entry of " << GetParam().name << " differs (missing? make test installs it)";
  ASSERT_EQ(features.eraseCharacters, GetParam().ech)
      << "the terminfo entry of " << GetParam().name << " differs (missing? make test installs it)";
  runAndAudit(GetParam().name, features);
}

INSTANTIATE_TEST_SUITE_P(Types, SequencesPerTerminal, ::testing::ValuesIn(terminalTypes),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// A type terminfo does not know, or none at all: drawn as an ANSI terminal.
TEST_F(MenuUnderTerminalType, AnUnknownOrUnsetTypeIsDrawnAsAnAnsiTerminal) {
  for (const std::optional<std::string>& term : {std::optional<std::string>("no-such-terminal-type"),
                                                std::optional<std::string>()}) {
    SCOPED_TRACE(term.value_or("(unset)"));
    runAndAudit(term, TerminalFeatures{});
  }
}

TEST_F(MenuUnderTerminalType, ATypeThatCannotMoveTheCursorGetsAReasonAndStatus1) {
  ASSERT_FALSE(describeTerminal("dumb").features.addressesCursor);
  auto run = start("dumb");
  EXPECT_EQ(run->waitForExit(), 1);
  // Standard error is the terminal too; its driver turns \n into \r\n.
  EXPECT_EQ(spelt(run->output()),
            spelt("svmenu: this terminal (TERM=dumb) cannot move the cursor, so the menu cannot be shown; "
                  "run svmenu in a terminal that can\r\n"));
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
  EXPECT_TRUE(run->cursorVisible());
}

// The audit itself: it must see what it is there to catch.
TEST(SequenceAudit, TellsTheSetFromWhatIsOutsideIt) {
  const struct {
    const char* bytes;
    bool eraseCharacters;
    bool inSet;
  } cases[] = {
      {"\x1b[H", false, true},          {"\x1b[12;56H", false, true},   {"\x1b[3C", false, true},
      {"\x1b[D", false, true},          {"\x1b[0;37;44;5m", false, true}, {"\x1b[97;25m", false, true},
      {"\x1b[2J", false, true},         {"\x1b[J", false, true},        {"\x1b[K", false, true},
      {"\x1b[5X", true, true},          {"\x1b[?25l", false, true},     {"\x1b[?2004h", false, true},
      {"\x1b[6n", false, true},         {"\a", false, true},
      {"\x1b[5b", false, false},        // REP
      {"\x1b[12G", false, false},       // CHA
      {"\x1b[5X", false, false},        // ECH where the entry has none
      {"\x1b[1m", false, false},        // bold
      {"\x1b[38;5;4m", false, false},   // a 256-colour index
      {"\x1b[1K", false, false},        // erase to the left
      {"\x1b[?1049h", false, false},    // the alternate screen
      {"\x1b[1;24r", false, false},     // a scrolling region
      {"\x1b" "7", false, false},       // DECSC
      {"\x1b(B", false, false},         // a character set
      {"\r", false, false},             {"\n", false, false},
      {"\x1b[", false, false},          // cut off
  };
  for (const auto& c : cases) EXPECT_EQ(inTheSet(c.bytes, {c.eraseCharacters}), c.inSet) << spelt(c.bytes);

  EXPECT_EQ(sequencesOutsideTheSet("a\x1b[Hb\xe2\x95\x90\x1b[57bc\x1b[0m"), "\\e[57b at byte 8\n");
  EXPECT_EQ(controlFunctions("x\x1b[1;2Hy\a\x1b(Bz").size(), 3u);
}

}  // namespace
}  // namespace svmenu::testing
