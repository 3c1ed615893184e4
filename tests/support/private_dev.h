#pragma once
// A /dev of a test's own: `body` runs in a child process, in a private mount
// namespace whose /dev is a fresh tmpfs holding each of the host's entries
// (bound from the host's /dev, so /dev/null and /dev/tty work as before), and
// a devpts instance of its own for the pseudo-terminals. A test can then bind a socket at /dev/log, or have none there,
// without touching the host's /dev. Needs root (unshare(CLONE_NEWNS)).
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace svmenu::testing {

// What `body` wrote with `report`, by name: each name's values in order.
using Report = std::map<std::string, std::vector<std::string>>;

struct PrivateDevRun {
  std::string skipped;  // why it could not run; empty when it ran
  int status = -1;      // the body's return value (128 + n for signal n)
  Report report;
};

// Adds one value under a name to the report the parent reads.
using Reporter = std::function<void(const std::string& name, const std::string& value)>;

// `scratch` is an empty directory the child may use for its mounts.
PrivateDevRun runWithPrivateDev(const std::filesystem::path& scratch,
                                const std::function<int(const Reporter& report)>& body);

}  // namespace svmenu::testing
