#pragma once
// Instructions a program runs, counted by valgrind's callgrind: the same
// count for the same binary and input whatever else the machine does, where
// a time would swing with the load. Only the program's own user-space
// instructions count (its dynamic loading and libraries included, the
// kernel not).
#include <optional>
#include <string>
#include <vector>

namespace svmenu::bench {

// The valgrind the benchmark was built with; empty when there was none.
const std::string& valgrindPath();

// A count in the making: the words to put in front of a program's argument
// vector, and the file callgrind leaves its totals in, removed at the end.
class InstructionCount {
public:
  InstructionCount();
  ~InstructionCount();
  InstructionCount(const InstructionCount&) = delete;
  InstructionCount& operator=(const InstructionCount&) = delete;

  // valgrind's words and then `argv`.
  std::vector<std::string> command(const std::vector<std::string>& argv) const;
  // The total once the program has ended; nullopt when callgrind left none.
  std::optional<double> total() const;

private:
  std::string outputFile_;
};

// Runs `argv` to its end under callgrind in `directory`, standard input and
// output /dev/null, and gives its count; nullopt when it could not be run or
// did not end with status 0.
std::optional<double> instructionsOf(const std::vector<std::string>& argv, const std::string& directory);

}  // namespace svmenu::bench
