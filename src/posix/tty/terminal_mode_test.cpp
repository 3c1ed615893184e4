/*
 * Checks rawModeOf as a pure change of a termios value, then TerminalMode on real descriptors: the
 * slave side of a pseudo-terminal, and a pipe. The pseudo-terminal lets the test type on the
 * master side and compare the settings before and after the object's lifetime.
 */
#include "posix/tty/terminal_mode.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace svmenu {
namespace {

TEST(TerminalMode, RawModeTurnsOffEchoLinesSignalKeysAndTranslationOnly) {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  // Seven bits with parity, so that the CS8 and no-parity checks below can only pass if both were
  // changed.
  cooked.c_cflag = CS7 | CREAD | PARENB;
  cooked.c_lflag = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
  // The opposite of what raw mode needs: with VMIN 0 a read could return without a byte.
  cooked.c_cc[VMIN] = 0;
  cooked.c_cc[VTIME] = 5;
  const termios raw = rawModeOf(cooked);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT), 0u);
  EXPECT_EQ(raw.c_iflag & IUTF8, tcflag_t{IUTF8});
  EXPECT_EQ(raw.c_oflag, cooked.c_oflag);  // the output keeps its line ends
  EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(raw.c_cflag & PARENB, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
}

TEST(TerminalMode, RestoresTheModeExactlyAndKeepsWhatWasTypedAhead) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ::tcgetattr(slave, &before);
  // Typed without a line end while the slave is still in its initial mode. A switch to raw that
  // flushed pending input would lose these bytes.
  ASSERT_EQ(::write(master, "ab", 2), 2);
  {
    TerminalMode mode(slave);
    EXPECT_TRUE(mode.isTerminal());
    mode.enterRaw();
    termios now{};
    ::tcgetattr(slave, &now);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
    char typed[2] = {};
    EXPECT_EQ(::read(slave, typed, 2), 2);  // raw: readable without a line end
    EXPECT_EQ(std::string(typed, 2), "ab");
  }  // the destructor restores
  termios after{};
  ::tcgetattr(slave, &after);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  ::close(master);
  ::close(slave);
}

TEST(TerminalMode, LeavesAnythingButATerminalAlone) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  TerminalMode mode(pipeEnds[0]);
  EXPECT_FALSE(mode.isTerminal());
  // Nothing is asserted here: both calls only have to return on a descriptor without terminal
  // settings.
  mode.enterRaw();
  mode.restore();
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace svmenu
