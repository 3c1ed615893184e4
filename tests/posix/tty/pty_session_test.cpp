// The pseudo-terminal harness itself: what a program draws arrives in the
// emulator cell by cell, keys and replies reach the program, exit statuses,
// signals, resizes and the terminal's mode come back as they happened.
#include "support/pty_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace svmenu::testing {
namespace {

// Every child is a /bin/sh that runs the script given after -c, so $$ in a script is the pid of
// the session's own child.
std::vector<std::string> shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

// Runs the script until it ends, for the scripts that only draw.
std::unique_ptr<PtySession> runToEnd(const std::string& script, int expectedStatus = 0) {
  auto session = PtySession::start(shell(script));
  // A wrong status is recorded without stopping, so the caller still gets the session to examine.
  // ASSERT_EQ would not compile here, because it returns nothing from a function that must return
  // a session.
  EXPECT_EQ(session->waitForExit(), expectedStatus) << session->screenText();
  return session;
}

TEST(PtySession, CellsArriveWithCharactersAndColours) {
  // Red on blue "AB", then U+2554 and a bright yellow blinking "y" on black.
  const auto session = runToEnd(
      "printf '\\033[2J\\033[3;5H\\033[31;44mAB\\033[0m\\342\\225\\224\\033[93;40;5my\\033[0m'");
  // Ten bytes, not ten columns: four blanks, A, B, three bytes of the frame glyph and y.
  EXPECT_EQ(session->rowText(3).substr(0, 10), "    AB\u2554y");  // the frame glyph is 3 bytes

  const TerminalCell a = session->cell(3, 5);
  EXPECT_EQ(a.character, U'A');
  EXPECT_EQ(a.foreground, 1);
  EXPECT_EQ(a.background, 4);
  EXPECT_FALSE(a.blink);

  const TerminalCell frame = session->cell(3, 7);
  EXPECT_EQ(frame.character, U'\u2554');
  // The SGR 0 before the glyph put both colours back to the terminal's default, which a cell
  // reports as -1.
  EXPECT_EQ(frame.foreground, -1);
  EXPECT_EQ(frame.background, -1);

  const TerminalCell y = session->cell(3, 8);
  // SGR 93 is the bright form of colour 3, so the index is 93 - 90 + 8 = 11.
  EXPECT_EQ(y.foreground, 11);
  EXPECT_EQ(y.background, 0);
  EXPECT_TRUE(y.blink);

  EXPECT_EQ(session->cursor(), (Position{3, 9}));
  EXPECT_EQ(session->cell(3, 4).character, U' ');
}

TEST(PtySession, KeepsTheRawBytesInReadChunks) {
  // The read holds the script between its two outputs, so the mark taken below falls exactly after
  // "one" and nothing of "two" can slip in before it.
  auto session = PtySession::start(shell("printf 'one'; read line; printf 'two'"));
  ASSERT_TRUE(session->waitForText(1, "one"));
  const OutputMark before = session->mark();
  EXPECT_EQ(session->output(), "one");
  EXPECT_GE(before.chunks, 1u);

  // The terminal's input mode turns \r into the \n that ends the read, and its output mode echoes
  // that as \r\n.
  session->send("x\r");  // echoed by the terminal in cooked mode, then "two"
  ASSERT_EQ(session->waitForExit(), 0);
  EXPECT_EQ(session->outputSince(before), "x\r\ntwo");
  std::size_t bytes = 0;
  for (const OutputChunk& chunk : session->chunksSince(before)) {
    // Offsets count from the start of the whole output: the first chunk begins at the mark, 3
    // bytes in, and each later one where its predecessor ended, without gap or overlap.
    EXPECT_EQ(chunk.offset, before.bytes + bytes);
    bytes += chunk.size;
  }
  EXPECT_EQ(bytes, session->outputSince(before).size());
}

TEST(PtySession, KeepsOnlyTheFirstBytesPastTheLimitButShowsAll) {
  PtyOptions options;
  // The limit cuts only the stored text. The size and the marks still count all 10 bytes, and the
  // emulator still receives them.
  options.outputLimit = 4;
  PtySession session(shell("printf 'abcdefghij'"), options);
  ASSERT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.output(), "abcd");
  EXPECT_EQ(session.outputSize(), 10u);
  EXPECT_EQ(session.mark().bytes, 10u);
  EXPECT_EQ(session.rowText(1).substr(0, 10), "abcdefghij");
}

TEST(PtySession, ExitStatusIsTheCodeOr128PlusTheSignal) {
  // The last three shells kill themselves, so the session sees a death by signal and not an exit
  // code: SIGTERM, 15, must come back as 143.
  const struct {
    const char* script;
    int status;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
      {"kill -SEGV $$", 128 + SIGSEGV},
  };
  for (const auto& c : cases) {
    auto session = PtySession::start(shell(c.script));
    EXPECT_EQ(session->waitForExit(), c.status) << c.script;
    EXPECT_FALSE(session->running()) << c.script;
    EXPECT_TRUE(session->usage().has_value()) << c.script;
  }
}

// A shell that says "ready" and then waits until a signal ends it.
const std::string waitsForever = "echo ready; while :; do sleep 1 </dev/null >/dev/null 2>&1 & wait $!; done";

TEST(PtySession, SignalsReachTheChild) {
  auto session = PtySession::start(shell(waitsForever));
  // Seeing "ready" proves that the shell is already running the script when the signal goes out.
  ASSERT_TRUE(session->waitForText(1, "ready")) << session->screenText();
  session->signal(SIGHUP);
  EXPECT_EQ(session->waitForExit(), 128 + SIGHUP);
  session->signal(SIGTERM);  // after the end: nothing, and no harm
}

TEST(PtySession, SeesAJobControlStop) {
  auto session = PtySession::start(shell(waitsForever));
  ASSERT_TRUE(session->waitForText(1, "ready"));
  // SIGSTOP can be neither caught nor ignored, so the stop does not depend on the shell.
  session->signal(SIGSTOP);
  EXPECT_TRUE(session->waitUntilStopped());
  // A stopped process does not act on SIGTERM until it is continued, so without SIGCONT the wait
  // for the exit would find no end.
  session->signal(SIGCONT);
  session->signal(SIGTERM);
  EXPECT_EQ(session->waitForExit(), 128 + SIGTERM);
}

TEST(PtySession, ResizeReachesTheProgramAndTheEmulator) {
  // The sleep runs in the background because a trapped signal interrupts the shell's wait at once,
  // whereas a trap during a foreground command runs only after that command ends.
  auto session = PtySession::start(
      shell("trap 'echo \"size $(stty size)\"; exit 0' WINCH; echo \"start $(stty size)\"; "
            "while :; do sleep 1 </dev/null >/dev/null 2>&1 & wait $!; done"));
  // The start line is printed after the trap is set, so once it shows, the resize cannot arrive
  // too early to be caught.
  ASSERT_TRUE(session->waitForText(1, "start 25 80")) << session->screenText();
  session->resize(30, 100);
  EXPECT_TRUE(session->waitForText(2, "size 30 100")) << session->screenText();
  EXPECT_EQ(session->waitForExit(), 0);
  session->inspect([](const EmulatedTerminal& terminal) {
    EXPECT_EQ(terminal.rows(), 30);
    EXPECT_EQ(terminal.columns(), 100);
  });
}

TEST(PtySession, AnswersTheProgramsCursorPositionQuery) {
  // Reads the six bytes of the report ESC [ 5 ; 9 R without a line end.
  auto session = PtySession::start(
      shell("stty -icanon -echo min 6 time 0; printf '\\033[5;9H\\033[6n'; "
            "reply=$(dd bs=6 count=1 2>/dev/null | tr -d '\\033'); printf '\\033[1;1Hgot %s.' \"$reply\""));
  EXPECT_TRUE(session->waitForText(1, "got [5;9R.")) << session->screenText();
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST(PtySession, LeavesQueriesUnansweredWhenToldTo) {
  PtyOptions options;
  options.answerQueries = false;
  // With min 0 and time 10 the read gives up after ten tenths of a second, so a missing reply
  // leaves the variable empty instead of hanging the script.
  PtySession session(shell("stty -icanon -echo min 0 time 10; printf '\\033[6n'; "
                           "reply=$(dd bs=6 count=1 2>/dev/null | tr -d '\\033'); printf 'got [%s]' \"$reply\""),
                     options);
  EXPECT_TRUE(session.waitForText(1, "got []")) << session.screenText();
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(PtySession, ReadsTheTerminalsModeBeforeAndAfterTheChild) {
  // The lambda runs at once and its session is gone before the second starts; only the starting
  // mode is kept, for the last comparison.
  const termios before = [] {
    auto session = runToEnd("stty raw -echo");
    const termios start = session->modeBefore();
    EXPECT_TRUE(start.c_lflag & ECHO);
    EXPECT_TRUE(start.c_lflag & ICANON);
    const auto after = session->mode();
    EXPECT_TRUE(after.has_value());
    // A plain if instead of ASSERT_TRUE, which cannot return from a lambda that yields a termios.
    if (after) {
      EXPECT_FALSE(after->c_lflag & ECHO) << describeMode(*after);
      EXPECT_FALSE(after->c_lflag & ICANON);
      EXPECT_FALSE(sameMode(start, *after));
    }
    return start;
  }();

  // A child that changes the mode and puts it back leaves it as it was.
  auto session = runToEnd("saved=$(stty -g); stty raw -echo; stty \"$saved\"");
  ASSERT_TRUE(session->mode().has_value());
  EXPECT_TRUE(sameMode(session->modeBefore(), *session->mode())) << describeMode(*session->mode());
  // Two sessions start in the same mode, so the first child's raw mode did not carry over.
  EXPECT_TRUE(sameMode(before, session->modeBefore()));
}

TEST(PtySession, StartsInTheGivenDirectoryWithTheGivenEnvironment) {
  // ${HOME-unset} prints "unset" only for a variable that does not exist; an empty HOME would
  // print nothing.
  auto session = PtySession::start(shell("printf '%s|%s|%s|%s' \"$(pwd)\" \"$TERM\" \"$GREETING\" \"${HOME-unset}\""),
                                   {{"GREETING", "hello"}, {"HOME", std::nullopt}}, 25, 80, "/tmp");
  EXPECT_EQ(session->waitForExit(), 0);
  // The text is 31 characters long, so nine blanks fill the 40 compared and show that nothing
  // follows it.
  EXPECT_EQ(session->rowText(1).substr(0, 40), "/tmp|xterm-256color|hello|unset" + std::string(9, ' '));
}

TEST(PtySession, ChildHasTheTerminalAsItsControllingTerminal) {
  // /dev/tty opens only with a controlling terminal; the shell leads its session.
  auto session = runToEnd("echo via-tty >/dev/tty && cut -d' ' -f6 /proc/$$/stat && echo $$");
  const std::string screen = session->screenText();
  EXPECT_NE(screen.find("via-tty"), std::string::npos) << screen;
  // Field 6 of /proc/PID/stat is the session id. Rows are padded with blanks, so the number ends
  // at the first one; equal ids mean that the shell leads its session.
  const std::string sid = session->rowText(2).substr(0, session->rowText(2).find(' '));
  const std::string pid = session->rowText(3).substr(0, session->rowText(3).find(' '));
  EXPECT_EQ(sid, pid) << screen;
  EXPECT_EQ(pid, std::to_string(session->pid()));
}

TEST(PtySession, StandardInputCanComeFromAPipe) {
  PtyOptions options;
  // cat ends only at end of file, so the script gets past it only if the pipe is closed after this
  // text.
  options.input = "from the pipe\n";
  PtySession session(shell("cat; test -t 0 || echo 'input no terminal'; test -t 1 && echo 'output the terminal'"),
                     options);
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.rowText(1).substr(0, 13), "from the pipe") << session.screenText();
  EXPECT_EQ(session.rowText(2).substr(0, 17), "input no terminal") << session.screenText();
  EXPECT_EQ(session.rowText(3).substr(0, 19), "output the terminal") << session.screenText();
}

TEST(PtySession, WithoutAControllingTerminalAStopTakesEffectAndResizesAreSignalled) {
  PtyOptions options;
  options.controllingTerminal = false;
  PtySession session(shell("trap 'echo \"size $(stty size)\"; exit 0' WINCH; echo ready; "
                           "while :; do sleep 1 </dev/null >/dev/null 2>&1 & wait $!; done"),
                     options);
  ASSERT_TRUE(session.waitForText(1, "ready")) << session.screenText();
  // The child leads a process group of its own but stays in the test's session.
  EXPECT_EQ(::getpgid(session.pid()), session.pid());
  EXPECT_EQ(::getsid(session.pid()), ::getsid(0));
  // The kernel ignores the default stop of SIGTSTP in an orphaned process group. This group is not
  // orphaned, because the child's parent is in the same session but in another group.
  session.signal(SIGTSTP);  // as the terminal's suspend key would
  EXPECT_TRUE(session.waitUntilStopped());
  session.signal(SIGCONT);
  // The kernel sends SIGWINCH to the foreground group of a controlling terminal, and there is none
  // here, so the trap runs only if the session signals the child itself. The shell must have been
  // continued first.
  session.resize(30, 100);
  EXPECT_TRUE(session.waitForText(2, "size 30 100")) << session.screenText();
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(PtySession, FailsToStartAMissingProgram) {
  // One name is a path and the other has to be searched for; both must fail in the constructor and
  // not later as an exit status.
  EXPECT_THROW(PtySession({"/nonexistent/program"}), std::runtime_error);
  EXPECT_THROW(PtySession({"no-such-program-anywhere"}), std::runtime_error);
}

TEST(PtySession, EndsAChildThatIsStillRunning) {
  // Leaving the inner scope destroys the session while the shell still loops, so the destructor
  // has to end and reap it. A waitpid result of 0 would mean a child still running.
  pid_t pid;
  {
    auto session = PtySession::start(shell(waitsForever));
    ASSERT_TRUE(session->waitForText(1, "ready"));
    pid = session->pid();
  }
  // Reaped: the pid names no child of ours any more.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
}

TEST(PtySession, RunsTheMenuToItsEnd) {
  auto session = PtySession::start({SVMENU_BINARY});
  // The prompt in row 22 shows that the menu has drawn its screen before the key is sent.
  ASSERT_TRUE(session->waitForText(22, " Please choose only from 1 to 5 ")) << session->screenText();
  session->send("5");
  EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
  ASSERT_TRUE(session->mode().has_value());
  EXPECT_TRUE(sameMode(session->modeBefore(), *session->mode())) << describeMode(*session->mode());
}

}  // namespace
}  // namespace svmenu::testing
