#include "ansi/presenter.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "support/emulated_terminal.h"
#include "support/sequence_audit.h"

namespace svmenu {
namespace {

using testing::EmulatedTerminal;

struct Setting {
  const char* name;
  TerminalFeatures features;
  int rows;
  int columns;
};

std::ostream& operator<<(std::ostream& out, const Setting& setting) { return out << setting.name; }

// A screen laid out like the main menu: a band, a double frame, entry lines
// with dot leaders, a check mark and the prompt with its blinking marker.
void drawMenuLike(Screen& screen, bool checked) {
  screen.setColors(7, 1);
  screen.clear();
  screen.setColors(0, 7);
  screen.locate(3, 10);
  screen.write(std::string(60, ' '));
  screen.locate(4, 10);
  screen.writeLine(std::string(60, ' '));
  screen.locate(3, 27);
  screen.write(" The Backup Menu Drive C: ");
  screen.locate(4, 1);
  screen.writeLine(std::string(15, ' ') + "Copyright (C) a long line of banner text, 50 chars");
  screen.locate(4, 1);
  screen.setColors(7, 1);
  screen.writeLine(std::string(9, ' '));
  screen.setColors(0, 7);
  screen.locate(6, 10);
  screen.write("\xC9" + std::string(58, '\xCD') + "\xBB");
  screen.setColors(7, 1);
  const char* entries[] = {"FULL Backup of Drive C:    ", "DAILY (don't reset archive bit)    ",
                           "INCREMENTAL (append to last FULL backup)    ", "RESTORE Drive C:    ",
                           "End -- Quit to DOS    "};
  int row = 9;
  int number = 1;
  for (const std::string entry : entries) {
    screen.locate(row, 1);
    screen.write(std::string(14, ' ') + " " + std::to_string(number) + std::string(50 - entry.size(), '.') + entry);
    if (checked && number % 2 == 1) {
      screen.locate(row, 14);
      screen.setColors(7, 4);
      screen.write("\xFB");
      screen.setColors(7, 1);
    }
    row += 2;
    ++number;
  }
  screen.setColors(0, 7);
  for (int r = 7; r <= 19; ++r) {
    screen.locate(r, 10);
    screen.write("\xBA");
    screen.locate(r, 69);
    screen.write("\xBA");
  }
  screen.locate(19, 10);
  screen.writeLine("\xC8" + std::string(58, '\xCD') + "\xBC");
  screen.locate(22, 22);
  screen.write(" Please choose only from 1 to 5 ");
  screen.locate(22, screen.cursorColumn() + 1);
  screen.setColors(23, 1);
  screen.write(">");
  screen.setColors(7, 1);
  const int rest = screen.cursorColumn();
  screen.write(" ");
  screen.locate(22, rest);
}

// Every code the model can hold (the control codes of write cannot be
// glyphs in it), in a different colour pair per row.
void drawAllGlyphs(Screen& screen) {
  screen.setColors(15, 0);
  screen.clear();
  for (int code = 0; code < 256; ++code) {
    const bool control = code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
    if (control) continue;
    screen.setColors(code % 32, (code / 16) % 16);
    screen.write(std::string(1, static_cast<char>(code)));
  }
}

class PresenterTest : public ::testing::TestWithParam<Setting> {
protected:
  PresenterTest()
      : presenter_(GlyphTable::utf8(), GetParam().features, GetParam().rows, GetParam().columns),
        terminal_(GetParam().rows, GetParam().columns) {}

  // Presents the screen, feeds the bytes to the emulator and checks that it
  // shows the model, that outside the picture the terminal keeps its default
  // colours, and that presenting again sends nothing.
  std::string presentAndCheck(const Screen& screen) {
    std::string bytes;
    presenter_.present(screen, bytes);
    terminal_.feed(bytes);
    EXPECT_EQ(testing::sequencesOutsideTheSet(bytes, {GetParam().features.eraseCharacters}), "");
    EXPECT_EQ(differences(terminal_, screen), "");
    EXPECT_EQ(terminal_.cursor(), screen.cursor());
    for (int row = 1; row <= terminal_.rows(); ++row)
      for (int column = 1; column <= terminal_.columns(); ++column) {
        if (row <= screenRows && column <= screenColumns) continue;
        const auto cell = terminal_.cell(row, column);
        EXPECT_EQ(cell.character, U' ') << row << "," << column;
        EXPECT_EQ(cell.background, -1) << row << "," << column;
      }
    std::string again;
    presenter_.present(screen, again);
    EXPECT_EQ(again, "") << "a second presentation of the same screen";
    return bytes;
  }

  Presenter presenter_;
  EmulatedTerminal terminal_;
  Screen screen_;
};

TEST_P(PresenterTest, ASequenceOfScreensEndsAsTheModel) {
  presentAndCheck(screen_);  // the start-up screen: blanks, 7 on 0

  for (const auto& [foreground, background] : {std::pair{7, 1}, {0, 7}, {14, 4}, {23, 1}, {9, 0}, {31, 6}}) {
    SCOPED_TRACE(::testing::Message() << "clear in " << foreground << " on " << background);
    screen_.setColors(foreground, background);
    screen_.clear();
    presentAndCheck(screen_);
  }

  drawMenuLike(screen_, false);
  presentAndCheck(screen_);
  drawMenuLike(screen_, true);
  presentAndCheck(screen_);

  // Writes that scroll: 30 numbered lines in changing colours, the last
  // ones over the blinking marker's row.
  for (int line = 0; line < 30; ++line) {
    screen_.setColors(line % 16, (line / 3) % 8);
    screen_.writeLine("line " + std::to_string(line) + std::string(static_cast<std::size_t>(line * 2), '='));
  }
  presentAndCheck(screen_);

  // Row 25 filled to its last cell, which must not scroll the terminal.
  screen_.locate(25, 1);
  screen_.setColors(4, 2);
  screen_.write(std::string(80, '\xB1'));
  presentAndCheck(screen_);

  drawAllGlyphs(screen_);
  presentAndCheck(screen_);
}

TEST_P(PresenterTest, AForcedRepaintRestoresAScribbledTerminal) {
  drawMenuLike(screen_, true);
  presentAndCheck(screen_);

  // What a child might leave: text in odd colours, bold and reverse, the
  // cursor somewhere else.
  terminal_.feed("\x1b[1;7;33;45m\x1b[3;5Hscribble\x1b[0m\x1b[20;70Hmore text\r\n\x1b[44m\x1b[K$ ");
  presenter_.forget();
  presentAndCheck(screen_);
}

TEST_P(PresenterTest, OneChangedCellSendsAFewBytes) {
  drawMenuLike(screen_, false);
  presentAndCheck(screen_);
  screen_.locate(11, 14);
  screen_.setColors(7, 4);
  screen_.write("\xFB");
  screen_.locate(22, 56);
  const std::string bytes = presentAndCheck(screen_);
  EXPECT_LT(bytes.size(), 30u) << bytes;
}

TEST_P(PresenterTest, TheCommonPassRedrawsNothingThatStayedTheSame) {
  // Each pass of the menu clears and redraws the same screen: the terminal
  // hears nothing of it.
  drawMenuLike(screen_, true);
  presentAndCheck(screen_);
  screen_.clear();
  drawMenuLike(screen_, true);
  std::string bytes;
  presenter_.present(screen_, bytes);
  EXPECT_EQ(bytes, "");
}

const Setting settings[] = {
    {"plain", {}, 25, 80},
    {"bce", {true, false}, 25, 80},
    {"xterm", {true, true}, 25, 80},
    {"ech_without_bce", {false, true}, 25, 80},  // a VT220's entry
    {"wide_plain", {}, 30, 100},
    {"wide_bce", {true, false}, 30, 100},
    {"wide_xterm", {true, true}, 30, 100},
};

INSTANTIATE_TEST_SUITE_P(Terminals, PresenterTest, ::testing::ValuesIn(settings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PresenterAscii, NeverSendsAByteAbove127AndShowsLookalikes) {
  Presenter presenter(GlyphTable::ascii(), {true, true});
  EmulatedTerminal terminal;
  Screen screen;
  drawAllGlyphs(screen);
  std::string bytes;
  presenter.present(screen, bytes);
  drawMenuLike(screen, true);
  presenter.present(screen, bytes);
  for (const char byte : bytes) EXPECT_LT(static_cast<unsigned char>(byte), 0x80u);

  terminal.feed(bytes);
  EXPECT_EQ(terminal.rowText(6).substr(9, 60), "+" + std::string(58, '=') + "+");
  EXPECT_EQ(terminal.rowText(9).substr(13, 1), "v");
  EXPECT_EQ(terminal.rowText(22).substr(54, 1), ">");
}

TEST(PresenterPen, SetsAndResetsThePenForWhatFollows) {
  Presenter presenter(GlyphTable::utf8(), {});
  EmulatedTerminal terminal;
  Screen screen;
  std::string bytes;
  presenter.present(screen, bytes);
  presenter.setPen(attributeOf(14, 4), bytes);
  bytes += "x";
  presenter.resetPen(bytes);
  bytes += "y";
  terminal.feed(bytes);
  EXPECT_EQ(terminal.cell(1, 1).foreground, 11);
  EXPECT_EQ(terminal.cell(1, 1).background, 1);
  EXPECT_EQ(terminal.cell(1, 2).foreground, -1);
  EXPECT_EQ(terminal.cell(1, 2).background, -1);
}

}  // namespace
}  // namespace svmenu
