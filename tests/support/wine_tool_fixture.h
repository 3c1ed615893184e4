#pragma once
// The wine tests' fixture: C:\SAVANTOR of the wine prefix they run in
// (WINEPREFIX, which scripts/wine-session.sh sets up), taken away before and
// after each test, and the svmenu.exe session a test starts, ended first.
// Without a prefix the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/pty_session.h"

namespace svmenu::testing {

class WineToolFixture : public ::testing::Test {
protected:
  void SetUp() override {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') GTEST_SKIP() << "no WINEPREFIX: run through scripts/wine-session.sh";
    tool = std::filesystem::path(prefix) / "drive_c" / "SAVANTOR";
    std::filesystem::remove_all(tool);
  }
  void TearDown() override {
    session.reset();
    if (!tool.empty()) std::filesystem::remove_all(tool);
  }

  std::filesystem::path tool;
  std::unique_ptr<PtySession> session;
};

}  // namespace svmenu::testing
