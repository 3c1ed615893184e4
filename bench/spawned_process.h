#pragma once
// Starting the benchmark's helper commands the way svmenu starts a job's:
// posix_spawn, which on Linux clones without copying the caller's memory, so
// that the floor a job is compared with pays no more for its start than the
// menu does.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace svmenu::bench {

// Starts `argv` (argv[0] looked up in PATH) in `directory`, with this
// process's environment and `extra` entries ("NAME=value") added, standard
// input and output /dev/null (standard error stays). Throws
// std::runtime_error when it cannot be started.
pid_t spawnIn(const std::string& directory, const std::vector<std::string>& argv,
              const std::vector<std::string>& extra = {});

// Waits for the process; its exit status, or -1 when a signal ended it.
int waitFor(pid_t pid);

}  // namespace svmenu::bench
