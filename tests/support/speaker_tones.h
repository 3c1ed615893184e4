#pragma once
// What a guest's PC speaker sounded, heard through QEMU's wav audio back end
// (-audiodev wav, -machine pcspk-audiodev=). QEMU writes sound only while the
// speaker is on, none for the silence between, so the tones are told apart
// by when the sound arrives: the back end writes through a FIFO that this
// object reads, in blocks of its stdio buffer (4 KiB, some 23 ms of sound)
// as they fill, and a gap in the arrivals is a gap between tones.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "posix/file_descriptor.h"

namespace svmenu::testing {

struct SpeakerTone {
  std::chrono::steady_clock::time_point start;  // when its first sound arrived
  std::size_t bytes = 0;                        // of sound (44.1 kHz, 16-bit, stereo)
};

class SpeakerTones {
public:
  using Clock = std::chrono::steady_clock;
  // The sound's format, for QEMU's -audiodev wav options.
  static constexpr const char* audiodevFormat = "out.frequency=44100,out.channels=2,out.format=s16";

  // Makes the FIFO at `fifo` and reads it until destroyed. QEMU may open and
  // close it for writing any number of times.
  explicit SpeakerTones(const std::filesystem::path& fifo);
  ~SpeakerTones();
  SpeakerTones(const SpeakerTones&) = delete;
  SpeakerTones& operator=(const SpeakerTones&) = delete;

  // Forgets what was heard so far (a guest booted again).
  void clear();
  // The tones heard so far: sound separated by more than `gap` of nothing,
  // each at least a few blocks long (what QEMU flushes as it closes the file
  // is no tone of its own).
  std::vector<SpeakerTone> tones(std::chrono::milliseconds gap = std::chrono::milliseconds(90)) const;

private:
  struct Arrival {
    Clock::time_point at;
    std::size_t bytes;
  };
  void read();

  FileDescriptor fifo_;
  FileDescriptor stopWrite_;
  FileDescriptor stopRead_;
  mutable std::mutex mutex_;
  std::vector<Arrival> arrivals_;
  std::thread reader_;
};

}  // namespace svmenu::testing
