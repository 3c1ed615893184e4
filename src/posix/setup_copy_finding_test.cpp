#include "posix/setup_copy_finding.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/host_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;

// The finding as "KIND: reason", or "none".
std::string shown(const std::optional<SetupCopyFinding>& finding) {
  if (!finding) return "none";
  const char* kinds[] = {"source missing", "source unreadable", "target unwritable", "target cannot be made"};
  return std::string(kinds[static_cast<int>(finding->kind)]) + ": " + finding->reason;
}

// What the finder says of `directory`, looked at by an account that is not
// root where this test runs as root (root may read and write any file, so
// the rights would not count): in a child process with nobody's uid.
std::string findAsAnAccount(const fs::path& directory) {
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(out[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    const std::string text = shown(findSetupCopyFault(directory.string(), "INCR.SV", "STARTUP.SV"));
    static_cast<void>(::write(out[1], text.data(), text.size()));
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

// Each way the two files of "COPY INCR.SV STARTUP.SV" can keep the copy
// from working, as COPY's own rules have it, and the layouts where they
// would both serve. The tool directory is the account's to read, 0755.
TEST(SetupCopyFinding, EachWayTheTwoFilesCannotServe) {
  const struct {
    const char* title;
    std::function<void(const fs::path&)> layout;
    std::string finding;
  } cases[] = {
      {"both fit", [](const fs::path& d) { testing::writeFile(d / "STARTUP.SV", "old", 0666); }, "none"},
      {"the source in another case", [](const fs::path& d) {
         fs::rename(d / "INCR.SV", d / "incr.sv");
         testing::writeFile(d / "startup.sv", "old", 0666);
       },
       "none"},
      {"no source", [](const fs::path& d) { fs::remove(d / "INCR.SV"); }, "source missing: "},
      {"a dangling link for a source",
       [](const fs::path& d) {
         fs::remove(d / "INCR.SV");
         fs::create_symlink("nowhere", d / "INCR.SV");
       },
       "source missing: "},
      {"a source that cannot be read", [](const fs::path& d) { ::chmod((d / "INCR.SV").c_str(), 0200); },
       "source unreadable: Permission denied"},
      {"a directory for a source",
       [](const fs::path& d) {
         fs::remove(d / "INCR.SV");
         fs::create_directory(d / "INCR.SV");
       },
       "source unreadable: Is a directory"},
      {"a target that cannot be written", [](const fs::path& d) { testing::writeFile(d / "STARTUP.SV", "old", 0444); },
       "target unwritable: Permission denied"},
      {"a directory for a target", [](const fs::path& d) { fs::create_directory(d / "STARTUP.SV"); },
       "target unwritable: Is a directory"},
      {"a link for a target, which COPY does not replace",
       [](const fs::path& d) {
         testing::writeFile(d / "real", "old", 0666);
         fs::create_symlink("real", d / "STARTUP.SV");
       },
       "target unwritable: Not a regular file"},
      {"no target, in a directory that takes no new file", [](const fs::path& d) { ::chmod(d.c_str(), 0555); },
       "target cannot be made: Permission denied"},
      {"no target, in a directory that takes one", [](const fs::path& d) { ::chmod(d.c_str(), 0777); }, "none"},
      {"the source first", [](const fs::path& d) {
         fs::remove(d / "INCR.SV");
         fs::create_directory(d / "STARTUP.SV");
       },
       "source missing: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory scratch;
    ::chmod(scratch.path().c_str(), 0755);
    const fs::path tools = scratch.path() / "SAVANTOR";
    fs::create_directory(tools);
    ::chmod(tools.c_str(), 0755);
    testing::writeFile(tools / "INCR.SV", "MODE=INCR\n", 0644);
    c.layout(tools);
    EXPECT_EQ(findAsAnAccount(tools), c.finding);
    ::chmod(tools.c_str(), 0755);
  }
}

}  // namespace
}  // namespace svmenu
