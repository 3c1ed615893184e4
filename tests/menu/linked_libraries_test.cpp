// The shared libraries the two programs load, as readelf shows them. Neither
// uses the maths library, and outside a sanitizer build neither loads the
// shared C++ runtime: both link it in, since loading it was most of svcmd's
// start, and a job starts svcmd twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_fixture.h"
#include "support/shell_command.h"

namespace svmenu {
namespace {

using testing::CommandResult;
using testing::runShellCommand;

const std::vector<std::string>& programs() {
  static const std::vector<std::string> paths = {SVMENU_BINARY, SVCMD_BINARY};
  return paths;
}

// The libraries a program names as needed (readelf -d), or the files whose
// symbols it uses, each with the versions it asks for (readelf -V).
std::vector<std::string> namedIn(const std::string& command, const std::string& before, const std::string& after) {
  const CommandResult result = runShellCommand(command + " 2>&1");
  EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
  std::vector<std::string> names;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find(before);
    if (start == std::string::npos) continue;
    const auto from = start + before.size();
    names.push_back(line.substr(from, line.find(after, from) - from));
  }
  return names;
}

std::vector<std::string> neededLibraries(const std::string& program) {
  return namedIn("readelf -d '" + program + "'", "Shared library: [", "]");
}

std::vector<std::string> versionedFiles(const std::string& program) {
  return namedIn("readelf -V -W '" + program + "'", "File: ", " ");
}

bool startsWithAny(const std::string& name, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// The build's own setting, from its cache: "ON" or "OFF" (a missing one is
// the option's default).
std::string buildSetting(const std::string& name, const std::string& unset) {
  const std::string cache =
      testing::readFile(std::filesystem::path(SVMENU_BUILD_DIR) / "CMakeCache.txt").value_or("");
  const std::string key = "\n" + name + ":BOOL=";
  const auto at = cache.find(key);
  if (at == std::string::npos) return unset;
  const auto from = at + key.size();
  return cache.substr(from, cache.find('\n', from) - from);
}

bool sanitized() { return buildSetting("SVMENU_SANITIZE", "OFF") == "ON"; }

TEST(LinkedLibraries, NeitherProgramUsesTheMathsLibrary) {
  if (!testing::onPath("readelf")) GTEST_SKIP() << "no readelf on PATH";
  for (const std::string& program : programs()) {
    // No symbol of it is used (this holds in every build) ...
    for (const std::string& file : versionedFiles(program))
      EXPECT_FALSE(startsWithAny(file, {"libm.so"})) << program << " uses " << file;
    // ... so it is not loaded either, where the linker leaves out what is
    // not used (sanitizer builds link every library they are given).
    if (sanitized()) continue;
    for (const std::string& library : neededLibraries(program))
      EXPECT_FALSE(startsWithAny(library, {"libm.so"})) << program << " needs " << library;
  }
}

TEST(LinkedLibraries, BothProgramsLinkTheCxxRuntimeIn) {
  if (!testing::onPath("readelf")) GTEST_SKIP() << "no readelf on PATH";
  if (sanitized()) GTEST_SKIP() << "a sanitizer build keeps the shared C++ runtime, which the sanitizers expect";
  if (buildSetting("SVMENU_STATIC_RUNTIME", "ON") != "ON") GTEST_SKIP() << "built with SVMENU_STATIC_RUNTIME off";
  for (const std::string& program : programs()) {
    const std::vector<std::string> needed = neededLibraries(program);
    EXPECT_FALSE(needed.empty()) << program;
    for (const std::string& library : needed)
      EXPECT_FALSE(startsWithAny(library, {"libstdc++.so", "libgcc_s.so"})) << program << " needs " << library;
  }
}

}  // namespace
}  // namespace svmenu
