#pragma once
// The demo drive's tool, driven as the menu drives it: svcmd copies a setup
// file over STARTUP.SV in C:\SAVANTOR, then runs BACKUP or RESTORE there,
// with standard input not a terminal (so the tool does not wait for Enter).
// Each test works on its own copy of examples/drive-c.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/host_fixture.h"
#include "svcmd/child_process.h"

#ifdef SVCMD_BINARY

namespace svmenu::svcmd {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

class DemoTool : public ::testing::Test {
protected:
  void SetUp() override {
    fs::copy(fs::path(SVMENU_SOURCE_DIR) / "examples/drive-c", drive(), fs::copy_options::recursive);
    fs::create_directory(temporary());
    letTheClockPassTheData();
  }

  // A backup takes every file not older than its baseline, equal times
  // included, and file times tick coarsely. Waiting until a new file's time
  // is past every time under C:\DATA makes the next baseline strictly newer
  // than the files as they stand, so that a test may say which files a
  // later backup must leave out.
  void letTheClockPassTheData() {
    timespec newest{};
    for (const auto& entry : fs::recursive_directory_iterator(drive() / "DATA")) {
      struct stat st {};
      ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
      newest = std::max(newest, std::max(st.st_mtim, st.st_ctim, before), before);
    }
    const fs::path probe = scratch_ / "clock-probe";
    for (int attempt = 0; attempt < 5000; ++attempt) {
      fs::remove(probe);
      testing::writeFile(probe, "");
      struct stat st {};
      ASSERT_EQ(stat(probe.c_str(), &st), 0);
      if (before(newest, st.st_mtim)) return;
      usleep(1000);
    }
    FAIL() << "the file system's clock does not move";
  }

  static bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
  }

  fs::path drive() const { return scratch_ / "drive-c"; }
  fs::path temporary() const { return scratch_ / "tmp"; }

  testing::ChildResult command(const std::string& line, mode_t umask = 022) {
    testing::ChildRun run;
    run.arguments = {SVCMD_BINARY, "/C", line};
    run.directory = drive() / "SAVANTOR";
    // Nothing of the tool's may go here: a test can see that it stays empty.
    run.environment["TMPDIR"] = temporary().string();
    if (!standIns_.empty()) {
      const char* path = std::getenv("PATH");
      run.environment["PATH"] = (scratch_ / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }
    run.umask = umask;
    return testing::runChild(run);
  }

  // A program of the same name that the tool finds first on PATH: a shell
  // script, which may do its harm and then run the real one.
  void standIn(const std::string& name, const std::string& script) {
    testing::writeExecutable(scratch_ / "bin" / name, "#!/bin/sh\n" + script);
    standIns_.push_back(name);
  }

  // The setup copy, then the tool; the tool's result.
  testing::ChildResult job(const std::string& setupFile, const std::string& tool) {
    const auto copy = command("COPY " + setupFile + " STARTUP.SV");
    EXPECT_EQ(copy.out, "        1 file(s) copied\n");
    const auto result = command(tool);
    EXPECT_EQ(result.err, "") << tool << " with " << setupFile;
    return result;
  }

  // The files an archive took, as the tool lists them ("    DATA/...").
  static std::vector<std::string> listedFiles(const std::string& output) {
    std::vector<std::string> files;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("    DATA/")) files.push_back(line.substr(4));
    }
    return files;
  }

  timespec baselineTime() const {
    struct stat st {};
    EXPECT_EQ(stat((drive() / "BACKUPS/BASELINE").c_str(), &st), 0);
    return st.st_mtim;
  }

  void change(const std::string& name, const std::string& content) { testing::writeFile(drive() / "DATA" / name, content); }

  testing::TempDirectory scratch_;
  std::vector<std::string> standIns_;
};

inline bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace svmenu::svcmd

#endif
