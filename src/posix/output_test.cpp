#include "posix/output.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace svmenu {
namespace {

using namespace std::chrono_literals;

// A pipe, closed at the end.
struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  // The reader then sees the end, whatever the writer left unwritten.
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  // Fills the pipe until it takes no more; returns the bytes it took.
  std::size_t fill() const {
    const int flags = ::fcntl(write, F_GETFL);
    ::fcntl(write, F_SETFL, flags | O_NONBLOCK);
    std::size_t total = 0;
    const std::string chunk(4096, 'f');
    for (ssize_t n; (n = ::write(write, chunk.data(), chunk.size())) > 0;) total += static_cast<std::size_t>(n);
    ::fcntl(write, F_SETFL, flags);
    return total;
  }
  std::string readAll(std::size_t count) const {
    std::string out;
    char buffer[65536];
    while (out.size() < count) {
      const ssize_t n = ::read(read, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  int read = -1;
  int write = -1;
};

// A frame larger than the pipe holds, each byte telling its place.
std::string frame() {
  std::string bytes(300'000, ' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(WriteAll, WaitsForRoomInAFileThatWouldBlock) {
  Pipe pipe;
  ::fcntl(pipe.write, F_SETFL, ::fcntl(pipe.write, F_GETFL) | O_NONBLOCK);
  const std::size_t filled = pipe.fill();
  const std::string bytes = frame();
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(20ms);  // the writer meets EAGAIN first
    got = pipe.readAll(filled + bytes.size());
  });
  EXPECT_TRUE(writeAll(pipe.write, bytes));
  pipe.closeWrite();
  reader.join();
  ASSERT_EQ(got.size(), filled + bytes.size());
  EXPECT_TRUE(got.substr(filled) == bytes) << "bytes lost, doubled or out of order";
}

extern "C" void noteInterrupt(int) {}

TEST(WriteAll, GoesOnAfterASignalInterruptsIt) {
  // A handler without SA_RESTART: a write blocked on the full pipe returns
  // EINTR, or the part it wrote, when the signal comes.
  struct sigaction action{};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction previous{};
  ::sigaction(SIGUSR1, &action, &previous);

  Pipe pipe;
  const std::size_t filled = pipe.fill();
  const std::string bytes = frame();
  const pthread_t writer = ::pthread_self();
  std::string got;
  std::thread reader([&] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(10ms);
      ::pthread_kill(writer, SIGUSR1);
    }
    got = pipe.readAll(filled + bytes.size() / 2);
    for (int i = 0; i < 5; ++i) {  // and again while the rest goes
      ::pthread_kill(writer, SIGUSR1);
      std::this_thread::sleep_for(1ms);
    }
    got += pipe.readAll(filled + bytes.size() - got.size());
  });
  const bool written = writeAll(pipe.write, bytes);
  pipe.closeWrite();
  reader.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_TRUE(written);
  ASSERT_EQ(got.size(), filled + bytes.size());
  EXPECT_TRUE(got.substr(filled) == bytes) << "bytes lost, doubled or out of order";
}

TEST(WriteAll, GivesUpAtOnceOnAFileThatRefusesThem) {
  // SIGPIPE is blocked while the menu writes, as here: the write fails with
  // EPIPE and the signal waits for the menu's next wait.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  {
    Pipe pipe;
    pipe.closeRead();
    EXPECT_FALSE(writeAll(pipe.write, "frame"));
    // Full and then broken while waiting for room.
    Pipe full;
    ::fcntl(full.write, F_SETFL, ::fcntl(full.write, F_GETFL) | O_NONBLOCK);
    full.fill();
    std::thread closer([&] {
      std::this_thread::sleep_for(20ms);
      full.closeRead();
    });
    EXPECT_FALSE(writeAll(full.write, frame()));
    closer.join();
  }
  const timespec now{0, 0};
  while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  EXPECT_FALSE(writeAll(-1, "frame"));  // standard output closed
}

TEST(WriteAll, WritesNothingForAnEmptyText) {
  Pipe pipe;
  EXPECT_TRUE(writeAll(pipe.write, ""));
  ::fcntl(pipe.read, F_SETFL, O_NONBLOCK);
  char byte;
  EXPECT_EQ(::read(pipe.read, &byte, 1), -1);
}

}  // namespace
}  // namespace svmenu
