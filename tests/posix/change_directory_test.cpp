#include "posix/change_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/fatal_error.h"
#include "support/fatal_expectation.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/settled_host.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;
using testing::failsWith;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

// changeDirectory on drive C as the environment sets it now.
void changeFromEnvironment(std::string_view dosPath) {
  changeDirectory(testing::settledFromEnvironment().settings.driveC, dosPath);
}

class ChangeDirectoryTest : public ::testing::Test {
protected:
  ChangeDirectoryTest() : drive_(temp_.path() / "drive"), driveC_("SVMENU_DRIVE_C", drive_.string()) {
    fs::create_directories(drive_ / "savantor");
    testing::writeFile(drive_ / "plain.txt", "x");
  }

  // Order matters: drive_ is built from temp_ and driveC_ from drive_. Destruction runs backwards,
  // so cwd_ goes while the temporary directory still exists.
  TempDirectory temp_;
  fs::path drive_;
  EnvironmentGuard driveC_;
  WorkingDirectoryGuard cwd_;
};

TEST_F(ChangeDirectoryTest, MakesTheMappedDirectoryCurrent) {
  changeFromEnvironment("C:\\SAVANTOR");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), drive_ / "savantor"));
  changeFromEnvironment("C:\\");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), drive_));
}

TEST_F(ChangeDirectoryTest, ReportsPathNotFound) {
  for (const char* path : {"C:\\MISSING", "C:\\PLAIN.TXT", "C:\\PLAIN.TXT\\X", "D:\\SAVANTOR", "C:\\.."}) {
    SCOPED_TRACE(path);
    const fs::path before = fs::current_path();
    EXPECT_TRUE(failsWith([&] { changeFromEnvironment(path); }, ErrorMessage::pathNotFound, Place::changeDirectory));
    EXPECT_EQ(fs::current_path(), before);
  }
}

// Besides the DOS message, the host's side: the host path that was looked
// for, where drive C came from, and the host's reason.
TEST_F(ChangeDirectoryTest, TheHostDetailNamesThePathAndWhereDriveCCameFrom) {
  const std::string drive = drive_.string();
  struct Case {
    Setting driveC;
    const char* dosPath;
    std::string detail;
  };
  const Case cases[] = {
      {{drive, SettingOrigin::file, 3}, "C:\\MISSING",
       "C:\\MISSING is " + drive + "/MISSING (drive C: from SVMENU_DRIVE_C in /etc/svmenu.conf line 3): No such "
                                    "file or directory"},
      {{drive, SettingOrigin::environment}, "C:\\PLAIN.TXT",
       "C:\\PLAIN.TXT is " + drive + "/plain.txt (drive C: from SVMENU_DRIVE_C in the environment): Not a directory"},
      {{"/"}, "C:\\SAVANTOR-NONE", "C:\\SAVANTOR-NONE is /SAVANTOR-NONE (drive C: / by default): No such file or "
                                   "directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    try {
      changeDirectory(c.driveC, c.dosPath);
      ADD_FAILURE() << "did not fail";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.message(), ErrorMessage::pathNotFound);
      EXPECT_EQ(error.hostDetail(), c.detail);
      // The report itself is the DOS program's, as it was.
      EXPECT_EQ(reportLine(error), "Path not found in module SVMENU   at address 0C04:0001");
    }
  }
}

TEST_F(ChangeDirectoryTest, ReportsAccessRefused) {
  // "locked" may be looked into but not entered; "sealed" not even looked into.
  // The owner's bits are the others' too: as root the calls run as another
  // user, otherwise as the owner.
  fs::permissions(temp_.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(drive_ / "locked");
  fs::create_directories(drive_ / "sealed" / "inner");
  fs::permissions(drive_ / "locked", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(drive_ / "sealed", fs::perms::none);
  const auto messageFor = [](const char* path) {
    try {
      changeFromEnvironment(path);
      return 1;
    } catch (const FatalError& error) {
      if (error.place() != Place::changeDirectory) return 2;
      return error.message() == ErrorMessage::pathFileAccessError ? 0 : 3;
    }
  };
  EXPECT_EQ(testing::runUnprivileged([&] { return messageFor("C:\\LOCKED"); }), 0);
  EXPECT_EQ(testing::runUnprivileged([&] { return messageFor("C:\\SEALED\\INNER"); }), 0);
}

}  // namespace
}  // namespace svmenu
