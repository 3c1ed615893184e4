// The system log's own writer: the line's form, and a logger that takes
// nothing (a full datagram queue, a stream listener that never accepts, a
// stream that is not read, none at all), which costs a line and never a
// wait. Each logger here is a socket of the test's own in a directory of its
// own, so none of this needs root.
#include "posix/syslog_system_log.h"

#include <gtest/gtest.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "posix/syslog_line.h"
#include "support/dev_log_socket.h"
#include "support/host_fixture.h"

namespace svmenu {
namespace {

using testing::DevLogSocket;
using testing::StreamLogListener;
using testing::TempDirectory;

std::tm timeOf(int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_mon = month;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

TEST(SyslogLine, IsTheFormSyslogGivesOnTheLocalSocket) {
  const struct {
    LogPriority priority;
    std::tm time;
    pid_t pid;
    const char* text;
    const char* line;
  } cases[] = {
      {LogPriority::info, timeOf(11, 25, 20, 43, 1), 1234, "menu started", "<14>Dec 25 20:43:01 svmenu[1234]: menu started"},
      {LogPriority::warning, timeOf(0, 5, 3, 4, 5), 7, "job 1", "<12>Jan  5 03:04:05 svmenu[7]: job 1"},
      {LogPriority::error, timeOf(6, 31, 0, 0, 0), 99999, "fatal", "<11>Jul 31 00:00:00 svmenu[99999]: fatal"},
      {LogPriority::info, timeOf(1, 1, 23, 59, 59), 1, "", "<14>Feb  1 23:59:59 svmenu[1]: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(syslogLine(c.priority, c.text, c.time, c.pid), c.line);
  }
  EXPECT_EQ(LOG_USER | syslogPriority(LogPriority::warning), 12);
}

TEST(SyslogLine, SaysHowManyLinesWereLostBeforeIt) {
  EXPECT_EQ(withLostLines("menu ended with status 0", 0), "menu ended with status 0");
  EXPECT_EQ(withLostLines("menu ended with status 0", 1),
            "menu ended with status 0 (1 earlier line was lost: the system logger did not take them at once)");
  EXPECT_EQ(withLostLines("job 1", 12),
            "job 1 (12 earlier lines were lost: the system logger did not take them at once)");
}

// "<14>Dec 25 20:43:01 svmenu[1234]: " and the text.
const std::regex lineForm(R"(<([0-9]+)>[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} svmenu\[([0-9]+)\]: (.*))");

std::string textOf(const std::string& line) {
  std::smatch parts;
  if (!std::regex_match(line, parts, lineForm)) return "unreadable: " + line;
  if (parts[2] != std::to_string(::getpid())) return "another pid: " + line;
  return std::to_string(std::stoi(parts[1])) + " " + std::string(parts[3]);
}

TEST(SyslogSystemLog, EachLineIsOneDatagram) {
  TempDirectory temp;
  const std::string path = (temp.path() / "log").string();
  const auto logger = DevLogSocket::bind(path);
  ASSERT_TRUE(logger);
  SyslogSystemLog log(path);
  log.write(LogPriority::info, "menu started");
  log.write(LogPriority::warning, "job 2: BACKUP ended with status 4");
  log.write(LogPriority::error, "fatal error: Path not found");
  std::vector<std::string> texts;
  for (const std::string& datagram : logger->datagrams()) texts.push_back(textOf(datagram));
  EXPECT_EQ(texts, (std::vector<std::string>{"14 menu started", "12 job 2: BACKUP ended with status 4",
                                             "11 fatal error: Path not found"}));
  EXPECT_EQ(log.lostLines(), 0u);
}

// A logger that reads nothing: each line that does not fit is dropped at
// once, and the first line after it has room again says how many were.
TEST(SyslogSystemLog, AFullDatagramQueueCostsTheLinesAndTheNextOneCountsThem) {
  TempDirectory temp;
  const std::string path = (temp.path() / "log").string();
  const auto logger = DevLogSocket::bind(path);
  ASSERT_TRUE(logger);
  ASSERT_GT(logger->fill(), 0);
  SyslogSystemLog log(path);
  for (int i = 0; i < 5; ++i) log.write(LogPriority::info, "job " + std::to_string(i));
  EXPECT_EQ(log.lostLines(), 5u);
  std::vector<std::string> queued = logger->datagrams();
  ASSERT_FALSE(queued.empty());
  for (const std::string& datagram : queued) EXPECT_EQ(datagram, std::string(200, 'f'));
  log.write(LogPriority::info, "menu ended with status 0");
  EXPECT_EQ(log.lostLines(), 0u);
  EXPECT_EQ(std::vector<std::string>{textOf(logger->datagrams().at(0))},
            std::vector<std::string>{
                "14 menu ended with status 0 (5 earlier lines were lost: the system logger did not take them at once)"});
}

// Where /dev/log is a stream socket, each line goes on one connection,
// ended by a NUL as syslog(3) ends it.
TEST(SyslogSystemLog, OnAStreamSocketEachLineEndsWithANul) {
  TempDirectory temp;
  const std::string path = (temp.path() / "log").string();
  auto listener = StreamLogListener::listen(path, true);
  ASSERT_TRUE(listener);
  SyslogSystemLog log(path);
  log.write(LogPriority::info, "menu started");
  log.write(LogPriority::warning, "job 1: not started");
  const std::string bytes = listener->received();
  ASSERT_TRUE(bytes.ends_with('\0')) << bytes;
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\0', at);
    texts.push_back(textOf(bytes.substr(at, end - at)));
    at = end + 1;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"14 menu started", "12 job 1: not started"}));
}

// A stream listener that accepts nothing, its queue of connections full: a
// connect of syslog(3) would wait for ever; here the line is lost.
TEST(SyslogSystemLog, AStreamListenerThatNeverAcceptsCostsTheLine) {
  TempDirectory temp;
  const std::string path = (temp.path() / "log").string();
  auto listener = StreamLogListener::listen(path, false);
  ASSERT_TRUE(listener);
  SyslogSystemLog log(path);
  for (int i = 0; i < 3; ++i) log.write(LogPriority::info, "job " + std::to_string(i));
  EXPECT_EQ(log.lostLines(), 3u);
  // What --check is told about it.
  const LoggerConnection connection =
      connectToLogger(path, std::chrono::steady_clock::now() + SyslogSystemLog::streamPatience);
  EXPECT_FALSE(connection.socket);
  EXPECT_EQ(connection.error, EAGAIN);
}

// A stream that is connected but never read: lines go until its buffer is
// full, then each is dropped after its short wait; what did go is whole
// lines only.
TEST(SyslogSystemLog, AStreamThatIsNotReadTakesWholeLinesUntilItIsFull) {
  TempDirectory temp;
  const std::string path = (temp.path() / "log").string();
  auto listener = StreamLogListener::listen(path, true);
  ASSERT_TRUE(listener);
  SyslogSystemLog log(path);
  const std::string text(900, 'x');
  int written = 0;
  while (log.lostLines() == 0 && written < 100'000) {
    log.write(LogPriority::info, text);
    ++written;
  }
  ASSERT_EQ(log.lostLines(), 1u) << "the stream never filled";
  log.write(LogPriority::info, text);
  EXPECT_EQ(log.lostLines(), 2u);
  const std::string bytes = listener->received();
  std::size_t lines = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\0', at);
    ASSERT_NE(end, std::string::npos) << "a line cut short at byte " << at;
    ASSERT_EQ(textOf(bytes.substr(at, end - at)), "14 " + text);
    ++lines;
    at = end + 1;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(written - 1));
}

// A logger that was restarted (its socket made anew) gets the next line on a
// new connection; with none there, lines are lost and counted.
TEST(SyslogSystemLog, ALoggerThatCameBackGetsTheNextLine) {
  TempDirectory temp;
  const std::string path = (temp.path() / "log").string();
  SyslogSystemLog log(path);
  log.write(LogPriority::info, "before any logger");
  EXPECT_EQ(log.lostLines(), 1u);
  {
    const auto first = DevLogSocket::bind(path);
    ASSERT_TRUE(first);
    log.write(LogPriority::info, "one");
    EXPECT_EQ(first->datagrams().size(), 1u);
  }
  std::filesystem::remove(path);
  log.write(LogPriority::info, "while it is away");
  EXPECT_EQ(log.lostLines(), 1u);
  const auto second = DevLogSocket::bind(path);
  ASSERT_TRUE(second);
  log.write(LogPriority::info, "two");
  EXPECT_EQ(log.lostLines(), 0u);
  std::vector<std::string> texts;
  for (const std::string& datagram : second->datagrams()) texts.push_back(textOf(datagram));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "14 two (1 earlier line was lost: the system logger did not take them at once)"}));
}

}  // namespace
}  // namespace svmenu
