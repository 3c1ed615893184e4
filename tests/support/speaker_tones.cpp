#include "support/speaker_tones.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace svmenu::testing {

namespace {
// A tone of the console's bell lasts about 120 ms, some 21 KiB of sound;
// less than 8 KiB after a gap is what was left in QEMU's buffer.
constexpr std::size_t shortestTone = 8192;
}  // namespace

SpeakerTones::SpeakerTones(const std::filesystem::path& fifo) {
  std::filesystem::remove(fifo);
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + fifo.string() + ": " + std::strerror(errno));
  // Held open for writing too, so that QEMU's open never waits for a reader
  // and its close is no end of the stream.
  fifo_ = FileDescriptor(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  int stop[2];
  if (!fifo_ || ::pipe2(stop, O_CLOEXEC) != 0) throw std::runtime_error("cannot open " + fifo.string());
  stopRead_ = FileDescriptor(stop[0]);
  stopWrite_ = FileDescriptor(stop[1]);
  reader_ = std::thread([this] { read(); });
}

SpeakerTones::~SpeakerTones() {
  const char byte = 0;
  while (::write(stopWrite_.get(), &byte, 1) < 0 && errno == EINTR) {
  }
  reader_.join();
}

void SpeakerTones::read() {
  for (;;) {
    pollfd waiting[2] = {{fifo_.get(), POLLIN, 0}, {stopRead_.get(), POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waiting[0].revents & POLLIN) {
      char chunk[65536];
      const ssize_t got = ::read(fifo_.get(), chunk, sizeof chunk);
      if (got > 0) {
        const std::lock_guard lock(mutex_);
        arrivals_.push_back({Clock::now(), static_cast<std::size_t>(got)});
      }
      continue;
    }
    if (waiting[1].revents & POLLIN) return;
  }
}

void SpeakerTones::clear() {
  const std::lock_guard lock(mutex_);
  arrivals_.clear();
}

std::vector<SpeakerTone> SpeakerTones::tones(std::chrono::milliseconds gap) const {
  const std::lock_guard lock(mutex_);
  std::vector<SpeakerTone> runs;
  Clock::time_point last{};
  for (const Arrival& arrival : arrivals_) {
    if (runs.empty() || arrival.at - last > gap) runs.push_back({arrival.at, 0});
    runs.back().bytes += arrival.bytes;
    last = arrival.at;
  }
  std::vector<SpeakerTone> tones;
  for (const SpeakerTone& run : runs)
    if (run.bytes >= shortestTone) tones.push_back(run);
  return tones;
}

}  // namespace svmenu::testing
