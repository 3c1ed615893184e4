/*
 * Runs a program under callgrind and reads its instruction total back from a temporary file. The
 * constructor reserves the file, command() names it to callgrind, and total() parses it after the
 * run. The destructor deletes it, so the object must outlive the run.
 */
#include "instruction_count.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "bench_support.h"
#include "spawned_process.h"

namespace svmenu::bench {

const std::string& valgrindPath() {
  static const std::string path = VALGRIND_BINARY;
  return path;
}

InstructionCount::InstructionCount() {
  std::string pattern = (scratchRoot() / "svbench.cg.XXXXXX").string();
  // mkstemp creates the file, which reserves the name; the descriptor is not needed, as callgrind
  // gets the path.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  outputFile_ = pattern;
}

InstructionCount::~InstructionCount() { ::unlink(outputFile_.c_str()); }

std::vector<std::string> InstructionCount::command(const std::vector<std::string>& argv) const {
  // Its own messages go to no terminal: the program's screen stays its own.
  std::vector<std::string> words = {valgrindPath(), "--tool=callgrind", "--log-file=/dev/null",
                                    "--callgrind-out-file=" + outputFile_};
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

std::optional<double> InstructionCount::total() const {
  // "summary: N" (or "totals: N") for the one event counted, Ir.
  std::ifstream file(outputFile_);
  std::string line;
  while (std::getline(file, line)) {
    for (const std::string_view key : {"summary: ", "totals: "}) {
      // rfind from position 0 matches only at the start of the line: "summary: 1234" gives 1234.
      if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr);
    }
  }
  return std::nullopt;
}

std::optional<double> instructionsOf(const std::vector<std::string>& argv, const std::string& directory) {
  if (valgrindPath().empty()) return std::nullopt;
  const InstructionCount count;
  // The total is read only after the process has ended, since callgrind writes it at the end.
  if (waitFor(spawnIn(directory, count.command(argv))) != 0) return std::nullopt;
  return count.total();
}

}  // namespace svmenu::bench
