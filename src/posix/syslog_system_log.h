#pragma once
// The system log on a POSIX host: each line written to the local logger's
// socket, /dev/log, in syslog(3)'s form (syslog_line.h), by this program
// itself. syslog(3) would block on a logger that reads nothing (a full
// datagram queue, a stream listener that accepts no connection), and with
// it the menu and every job; this log never waits for the logger:
//  - a datagram socket is sent to without waiting (MSG_DONTWAIT);
//  - a stream socket, only where /dev/log is no datagram one, is connected
//    without blocking, and a line on it (NUL-terminated, as syslog(3) sends
//    it) has at most streamPatience in all;
//  - a line that cannot go in that time is dropped and counted, and the
//    next line that goes says how many were lost.
// Where no logger listens the lines are dropped; nothing is written
// anywhere else, and the screen never shows any of it. A logger that went
// away (restarted) is connected again at the next line.
#include <chrono>
#include <string>
#include <string_view>

#include "dos/system_log.h"
#include "posix/file_descriptor.h"

namespace svmenu {

inline constexpr std::string_view devLogPath = "/dev/log";

// A connection to the logger's socket at `path`, made as the log makes it:
// a datagram socket, else (where the socket is a stream one) a stream
// socket, connected without blocking and waited for at most until
// `deadline`. Both are non-blocking and close-on-exec. Without a socket,
// `error` is why: the datagram socket's errno, or the stream one's where
// the datagram one failed for its type alone (EAGAIN there: the listener's
// queue of connections is full).
struct LoggerConnection {
  FileDescriptor socket;
  bool stream = false;
  int error = 0;
};
LoggerConnection connectToLogger(const std::string& path, std::chrono::steady_clock::time_point deadline);

class SyslogSystemLog final : public SystemLog {
public:
  static constexpr std::chrono::milliseconds streamPatience{100};

  // The logger's socket is connected at the first line, not before.
  explicit SyslogSystemLog(std::string socketPath = std::string(devLogPath)) : path_(std::move(socketPath)) {}

  void write(LogPriority priority, const std::string& text) override;

  // Lines dropped since the last one that went.
  unsigned long lostLines() const { return lost_; }

private:
  using Clock = std::chrono::steady_clock;
  enum class Sent {
    whole,   // the line went
    busy,    // nothing of it went: the logger takes nothing now
    gone,    // nothing of it went: the connection is lost
    cut,     // part of it went on a stream, which is then no use
  };

  bool deliver(const std::string& line, Clock::time_point deadline);
  bool connect(Clock::time_point deadline);
  Sent sendDatagram(const std::string& line);
  Sent sendOnStream(const std::string& line, Clock::time_point deadline);

  std::string path_;
  FileDescriptor socket_;
  bool stream_ = false;
  unsigned long lost_ = 0;
};

}  // namespace svmenu
