#pragma once
// A child process is a resource: whoever starts one waits for it. A
// ChildProcess that goes out of scope without having been waited for waits
// in its destructor, so no path through the program leaves a child running
// unwaited or a zombie behind.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace svmenu {

// What a child keeps of this process's signal dispositions: only a SIGTSTP
// that the signal owner ignores (ProcessSignals::stopsIgnored), so that the
// stop key stops no job where nothing could resume it.
struct ChildSignals {
  bool stopsIgnored = false;
};

// Where a child gets a descriptor of this process besides its standard
// streams: the one that ChildProcess::start passes on.
inline constexpr int passedDescriptorNumber = 3;

class ChildProcess {
public:
  // Starts `program` (a host path, not searched for in PATH) with `arguments`
  // as its argument vector (the first is its own name), `environment`
  // (NAME=VALUE entries) as its environment and this process's standard
  // input, output and error; no other descriptor of this process but
  // `passed`, when it is one (not negative), which the child has as
  // passedDescriptorNumber, sharing its open file description, and passes
  // on in turn to what it runs (it is not close-on-exec there). The child
  // starts with every signal at its default disposition and none blocked,
  // whatever this process has set up for itself; only SIGTSTP is ignored
  // when `signals` says so.
  struct Started;
  static Started start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, ChildSignals signals = {}, int passed = -1);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits until the child has ended and returns its wait status (as waitpid
  // gives it). Interrupted waits are resumed; a stop of the child is not an
  // end. Waiting again returns the same status.
  int wait();

  pid_t id() const { return id_; }

private:
  explicit ChildProcess(pid_t id) : id_(id) {}

  pid_t id_;
  std::optional<int> status_;
};

struct ChildProcess::Started {
  std::optional<ChildProcess> child;  // empty when the start failed
  int error = 0;                      // then the errno value of the failure
};

}  // namespace svmenu
