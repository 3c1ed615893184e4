// What `cmake --install` puts in place, and the manual pages as man shows
// them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/host_fixture.h"
#include "support/shell_command.h"
#include "version.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;

using testing::CommandResult;
using testing::runShellCommand;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(Install, PutsBothProgramsAndTheirManualPagesUnderThePrefix) {
  if (!testing::onPath("cmake")) GTEST_SKIP() << "no cmake on PATH";
  testing::TempDirectory prefix;
  const CommandResult install =
      runShellCommand("cmake --install " + quoted(SVMENU_BUILD_DIR) + " --prefix " + quoted(prefix.path()) + " 2>&1");
  ASSERT_EQ(install.status, 0) << install.output;
  for (const char* program : {"bin/svmenu", "bin/svcmd"}) {
    const fs::path path = prefix / program;
    EXPECT_TRUE(fs::is_regular_file(path)) << program;
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
  }
  // The pages as configured in the build tree, gzipped.
  for (const std::string page : {"svmenu.1", "svcmd.1"}) {
    const fs::path installed = prefix / "share/man/man1" / (page + ".gz");
    ASSERT_TRUE(fs::is_regular_file(installed)) << page;
    const CommandResult unpacked = runShellCommand("gzip -dc " + quoted(installed));
    EXPECT_EQ(unpacked.status, 0) << page;
    EXPECT_EQ(unpacked.output, testing::readFile(fs::path(SVMENU_BUILD_DIR) / "man" / page)) << page;
  }
  // The job units, the service naming svmenu under this prefix; neither is
  // enabled (nothing under etc/).
  const auto service = testing::readFile(prefix / "lib/systemd/system/svmenu-job@.service");
  ASSERT_TRUE(service);
  EXPECT_NE(service->find("\nExecStart=" + (prefix / "bin/svmenu").string() + " --job %i\n"), std::string::npos)
      << *service;
  EXPECT_EQ(service->find('@' + std::string("SVMENU")), std::string::npos) << *service;
  EXPECT_EQ(testing::readFile(prefix / "lib/systemd/system/svmenu-job@.timer"),
            testing::readFile(fs::path(SVMENU_SOURCE_DIR) / "packaging/systemd/svmenu-job@.timer"));
  EXPECT_FALSE(fs::exists(prefix / "etc"));
  // The licence goes with the programs.
  const auto licence = testing::readFile(prefix / "share/doc/svmenu/LICENSE");
  ASSERT_TRUE(licence);
  EXPECT_EQ(licence, testing::readFile(fs::path(SVMENU_SOURCE_DIR) / "LICENSE"));
}

// The version in each page's .TH line is the programs' own, put there when
// the build tree is configured.
TEST(ManualPages, CarryTheProgramsVersion) {
  for (const char* page : {"svmenu.1", "svcmd.1"}) {
    const auto file = testing::readFile(fs::path(SVMENU_BUILD_DIR) / "man" / page);
    ASSERT_TRUE(file) << page;
    const std::string text = "\n" + *file;
    const std::size_t th = text.find("\n.TH ");
    ASSERT_NE(th, std::string::npos) << page;
    const std::string line = text.substr(th + 1, text.find('\n', th + 1) - th - 1);
    EXPECT_NE(line.find("\"svmenu " + std::string(version) + "\""), std::string::npos) << line;
    EXPECT_EQ(text.find('@'), std::string::npos) << page << ": a placeholder left unconfigured";
  }
}

// Each page renders without a warning and has the sections a user looks for.
TEST(ManualPages, RenderCleanlyWithKeysEnvironmentFilesAndExitStatus) {
  if (!testing::onPath("man")) GTEST_SKIP() << "no man on this machine";
  struct Page {
    const char* name;
    std::vector<const char*> sections;
  };
  const Page pages[] = {
      {"svmenu.1", {"SYNOPSIS", "OPTIONS", "--help", "--version", "KEYS", "ENVIRONMENT", "FILES", "EXIT STATUS",
        "SVMENU_DRIVE_C", "COMSPEC", "SCHEDULED JOBS", "--job", "--wait", "svmenu-job@daily.timer"}},
      {"svcmd.1", {"SYNOPSIS", "OPTIONS", "--help", "--version", "COPY", "ENVIRONMENT", "EXIT STATUS", "PATH"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    const fs::path path = fs::path(SVMENU_BUILD_DIR) / "man" / page.name;
    const std::string man = "MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l " + quoted(path);
    const CommandResult warnings = runShellCommand(man + " 2>&1 >/dev/null");
    EXPECT_EQ(warnings.status, 0);
    EXPECT_EQ(warnings.output, "");
    const CommandResult text = runShellCommand(man + " 2>/dev/null");
    for (const char* section : page.sections) EXPECT_NE(text.output.find(section), std::string::npos) << section;
  }
}

}  // namespace
}  // namespace svmenu
