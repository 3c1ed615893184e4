#pragma once
// What one round of the benchmark finds about one program, and the settings
// it is measured with.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace svmenu::bench {

enum class Figure {
  frameTime,      // ms from the start to the last byte of the first full frame
  frameBytes,     // bytes of that frame (everything sent up to it), TERM=xterm-256color
  frameSgr,       // SGR sequences (pen changes) in those bytes
  frameBytesTmux,   // the same with TERM=tmux-256color (no bce, no ech in its entry)
  frameBytesLinux,  // the same with TERM=linux
  frameWrites,    // the program's write() calls up to it
  frameReads,     // read() chunks the terminal side got for it
  replyX,         // bytes sent in reply to 'x'
  replyF5,        // ... to F5 (ESC [ 1 5 ~)
  replyAlt1,      // ... to Alt+1 (ESC 1)
  replyWrites,    // write() calls in reply to 'x'
  idleCpu,        // s of processor time over the idle wait at the prompt
  escReady,       // ms from a lone Esc to waiting for the next key
  endTime,        // ms from "5" to the end of the program
  jobReturn,      // ms from a job's end to the menu drawn again, no query answered
  peakMemory,     // MiB, peak resident set (VmHWM just before "5")
  runInstructions,   // millions of instructions of a whole run: start, first frame, "5", the end
  jobStart,          // ms from the key "1" to the exec of the job's tool
  jobStartFloor,     // ms the same takes with sh -c 'cp FULL.SV STARTUP.SV && exec ./BACKUP'
  jobStartRatio,     // jobStart / jobStartFloor, both medians of the same round
  svcmdInstructions, // millions of instructions of one svcmd start, the job's setup copy
  copyRatio,         // speed of svcmd's COPY of 1 MiB against cp and then fsync, in the same round
  count
};
inline constexpr std::size_t figureCount = static_cast<std::size_t>(Figure::count);

struct Figures {
  std::array<std::optional<double>, figureCount> values{};
  std::vector<std::string> notes;  // what went wrong or looked odd in this run, each once
  void note(const std::string& text) {
    if (std::find(notes.begin(), notes.end(), text) == notes.end()) notes.push_back(text);
  }
  std::optional<double>& operator[](Figure f) { return values[static_cast<std::size_t>(f)]; }
  const std::optional<double>& operator[](Figure f) const { return values[static_cast<std::size_t>(f)]; }
};

struct Settings {
  std::chrono::milliseconds idle{5000};   // the wait at the prompt whose processor time counts
  std::chrono::milliseconds quiet{100};   // no output for this long: the program is done drawing
  std::chrono::milliseconds settle{200};  // time a rejected key is given to answer
  int samples = 7;                        // job starts and copies timed in each round, against as many floors
};

}  // namespace svmenu::bench
