#include "posix/drive_mapping.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "posix/environment.h"
#include "support/directory_opens.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/settled_host.h"

namespace svmenu {
namespace {

using testing::EnvironmentGuard;
using testing::EnvironmentList;
using testing::settledDriveC;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;
using testing::writeFile;

namespace fs = std::filesystem;

// A DOS path on drive C as the environment sets it now.
MappedPath mapFromEnvironment(std::string_view dosPath) { return mapDosPath(settledDriveC(), dosPath); }

// drive/
//   SAVANTOR/          Sub/  FILE.TXT
//   lowerdir/
//   Amb/               Data/  DATA/
//   Twin/  TWIN/       (two entries equal ignoring case)
//   plain.txt
//   link -> SAVANTOR
class DriveFixture : public ::testing::Test {
protected:
  DriveFixture() : drive_(temp_.path() / "drive"), driveC_("SVMENU_DRIVE_C", drive_.string()) {
    fs::create_directories(drive_ / "SAVANTOR" / "Sub");
    writeFile(drive_ / "SAVANTOR" / "FILE.TXT", "x");
    fs::create_directories(drive_ / "lowerdir");
    fs::create_directories(drive_ / "Amb" / "Data");
    fs::create_directories(drive_ / "Amb" / "DATA");
    fs::create_directories(drive_ / "Twin");
    fs::create_directories(drive_ / "TWIN");
    writeFile(drive_ / "plain.txt", "y");
    fs::create_directory_symlink("SAVANTOR", drive_ / "link");
  }

  TempDirectory temp_;
  fs::path drive_;
  EnvironmentGuard driveC_;
};

struct MappingCase {
  const char* dosPath;
  const char* host;  // relative to the drive's root; nullptr: names nothing
};

enum class Compare {
  spelling,  // the host path itself, so a link is kept where the DOS path names it
  entry,     // the same file, for answers relative to the current directory
};

// Each DOS path maps to its host path, or to nothing.
template <std::size_t N>
void expectMappings(const MappingCase (&cases)[N], const fs::path& drive, Compare compare) {
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.dosPath);
    const MappedPath mapped = mapFromEnvironment(c.dosPath);
    if (c.host == nullptr) {
      EXPECT_EQ(mapped.status, MapStatus::notFound);
    } else {
      ASSERT_EQ(mapped.status, MapStatus::found);
      const fs::path expected = *c.host == '\0' ? drive : drive / c.host;
      if (compare == Compare::spelling)
        EXPECT_EQ(fs::path(mapped.host).lexically_normal(), expected.lexically_normal());
      else
        EXPECT_TRUE(fs::equivalent(mapped.host, expected)) << mapped.host;
    }
  }
}

TEST_F(DriveFixture, MapsAbsolutePathsComponentByComponent) {
  const MappingCase cases[] = {
      {"C:\\SAVANTOR", "SAVANTOR"},
      {"c:\\savantor", "SAVANTOR"},  // drive letter and names in any case
      {"C:\\SAVANTOR\\", "SAVANTOR"},
      {"C:\\", ""},
      {"\\SAVANTOR", "SAVANTOR"},  // no drive: the current drive, always C
      {"C:/SAVANTOR/SUB", "SAVANTOR/Sub"},
      {"C:\\SAVANTOR\\sub", "SAVANTOR/Sub"},
      {"C:\\SAVANTOR\\file.txt", "SAVANTOR/FILE.TXT"},
      {"C:\\LOWERDIR", "lowerdir"},
      {"C:\\AMB\\Data", "Amb/Data"},  // the exact name first
      {"C:\\AMB\\DATA", "Amb/DATA"},
      {"C:\\AMB\\data", nullptr},  // two entries equal ignoring case
      {"C:\\twin", nullptr},
      {"C:\\Twin", "Twin"},
      {"C:\\PLAIN.TXT", "plain.txt"},
      {"C:\\PLAIN.TXT\\", nullptr},  // a trailing separator asks for a directory
      {"C:\\PLAIN.TXT\\X", nullptr},
      {"C:\\PLAIN.TXT\\..", nullptr},
      {"C:\\PLAIN.TXT\\.", nullptr},
      {"C:\\SAVANTOR\\.\\SUB", "SAVANTOR/Sub"},
      {"C:\\SAVANTOR\\..\\LOWERDIR", "lowerdir"},
      {"C:\\LINK\\..\\LOWERDIR", "lowerdir"},  // ".." goes back on the DOS path
      {"C:\\LINK\\SUB", "link/Sub"},
      {"C:\\..", nullptr},
      {"C:\\SAVANTOR\\SUB\\..\\..\\..", nullptr},
      {"C:\\SAVANTOR\\\\SUB", nullptr},
      {"C:\\MISSING", nullptr},
      {"C:\\MISSING\\..\\SAVANTOR", nullptr},
      {"D:\\SAVANTOR", nullptr},
      {"A:\\", nullptr},
      {"1:\\SAVANTOR", nullptr},
      {"CC:\\SAVANTOR", nullptr},
      {"C:\\SAV:ANTOR", nullptr},
      {"", nullptr},
  };
  expectMappings(cases, drive_, Compare::spelling);
}

TEST_F(DriveFixture, NulInsideAPathNamesNothing) {
  using namespace std::string_view_literals;
  EXPECT_EQ(mapFromEnvironment("C:\\SAVANTOR\0X"sv).status, MapStatus::notFound);
}

TEST_F(DriveFixture, RelativePathsStartFromTheCurrentDirectory) {
  WorkingDirectoryGuard cwd;
  fs::current_path(drive_ / "SAVANTOR");
  const MappingCase cases[] = {
      {"C:SUB", "SAVANTOR/Sub"},
      {"sub", "SAVANTOR/Sub"},
      {"C:", "SAVANTOR"},
      {".", "SAVANTOR"},
      {"SUB\\..", "SAVANTOR"},
      {"..\\LOWERDIR", "lowerdir"},
      {"C:..\\AMB\\DATA", "Amb/DATA"},
      {"C:MISSING", nullptr},
      {"D:SUB", nullptr},
  };
  expectMappings(cases, drive_, Compare::entry);
}

TEST_F(DriveFixture, AMissingDriveDirectoryNamesNothing) {
  EnvironmentGuard missing("SVMENU_DRIVE_C", (temp_.path() / "no-such-drive").string());
  EXPECT_EQ(mapFromEnvironment("C:\\").status, MapStatus::notFound);
  EXPECT_EQ(mapFromEnvironment("C:\\SAVANTOR").status, MapStatus::notFound);
}

TEST_F(DriveFixture, LockedDirectoriesAreAccessDenied) {
  // Locked may not be searched; Hidden may be searched but not read, so only
  // an exact name can be found in it. The owner's bits are the others' too:
  // as root the lookups run as another user, otherwise as the owner.
  fs::permissions(temp_.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(drive_ / "Locked" / "Inner");
  fs::create_directories(drive_ / "Hidden" / "Inner");
  fs::permissions(drive_ / "Locked", fs::perms::none);
  fs::permissions(drive_ / "Hidden", fs::perms::owner_exec | fs::perms::others_exec);
  const int failed = testing::runUnprivileged([] {
    int failures = 0;
    if (mapFromEnvironment("C:\\Locked\\Inner").status != MapStatus::accessDenied) failures |= 1;
    if (mapFromEnvironment("C:\\LOCKED\\INNER").status != MapStatus::accessDenied) failures |= 2;
    if (mapFromEnvironment("C:\\HIDDEN\\Inner").status != MapStatus::found) failures |= 4;
    if (mapFromEnvironment("C:\\Hidden\\INNER").status != MapStatus::accessDenied) failures |= 8;
    if (mapFromEnvironment("C:\\Locked").status != MapStatus::found) failures |= 16;  // the entry itself is there
    return failures;
  });
  EXPECT_EQ(failed, 0);
}

// A fresh process's view of the drive variable.
TEST(DriveCRoot, IsTheRootWhenTheVariableIsUnsetOrEmpty) {
  for (const std::optional<std::string>& value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    EnvironmentGuard driveC("SVMENU_DRIVE_C", value);
    EXPECT_EQ(settledDriveC(), "/");
    const MappedPath root = mapFromEnvironment("C:\\");
    ASSERT_EQ(root.status, MapStatus::found);
    EXPECT_EQ(root.host, "/");

    // A temporary directory reached from "/" by its DOS name in upper case.
    TempDirectory temp;
    const fs::path canonical = fs::canonical(temp.path());
    std::string dosPath = "C:";
    for (const char c : canonical.string()) {
      dosPath += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const MappedPath mapped = mapFromEnvironment(dosPath);
    ASSERT_EQ(mapped.status, MapStatus::found) << dosPath;
    EXPECT_TRUE(fs::equivalent(mapped.host, canonical));
  }
}

// Where a DOS path that cannot be used leads on the host, for a report: the
// host path as far as it was found, the rest as written, and why it ends.
TEST_F(DriveFixture, TheHostPathLookedForAndWhyItCannotBeUsed) {
  const std::string root = drive_.string();
  struct Case {
    std::string driveC;
    const char* dosPath;
    std::string host;
    std::string reason;
  };
  const Case cases[] = {
      {root, "C:\\MISSING", root + "/MISSING", "No such file or directory"},
      {root, "C:\\MISSING\\TOOL", root + "/MISSING/TOOL", "No such file or directory"},
      {root, "C:\\savantor\\NONE", root + "/SAVANTOR/NONE", "No such file or directory"},
      {root, "C:\\PLAIN.TXT", root + "/plain.txt", "Not a directory"},
      {root, "C:\\PLAIN.TXT\\X", root + "/plain.txt/X", "Not a directory"},
      {root, "C:\\TWIN\\", root + "/TWIN", ""},
      {root, "C:\\twin", root + "/twin", "more than one entry is named so, ignoring case"},
      {root, "C:\\..", root + "/..", "the root of drive C: has no parent"},
      {root, "D:\\SAVANTOR", "", "drive D: is not mapped"},
      {root + "/none", "C:\\SAVANTOR", root + "/none/SAVANTOR", "No such file or directory"},
      {root + "/plain.txt", "C:\\SAVANTOR", root + "/plain.txt/SAVANTOR", "Not a directory"},
      // A path that can be used has no reason.
      {root, "C:\\SAVANTOR", root + "/SAVANTOR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    const MappedPath mapped = mapDosPath(c.driveC, c.dosPath, PathEnd::directory);
    EXPECT_EQ(std::pair(mapped.host, mapped.reason), std::pair(c.host, c.reason));
  }
}

// A name that two entries match ignoring case: the walk names both, and it
// has read the directory that holds them once, as it reads every directory
// on the way (inotify sees each open of a directory).
TEST_F(DriveFixture, AnAmbiguousNameIsFoundOutInOneReadingOfItsDirectory) {
  const testing::DirectoryOpens opens(drive_);
  const MappedPath mapped = mapDosPath(drive_.string(), "C:\\twin\\SUB", PathEnd::directory);
  EXPECT_EQ(opens.count(), 1);
  EXPECT_EQ(mapped.status, MapStatus::notFound);
  EXPECT_EQ(mapped.host, drive_.string() + "/twin/SUB");
  EXPECT_EQ(mapped.reason, "more than one entry is named so, ignoring case");
  EXPECT_EQ(mapped.sameNames, (std::vector<std::string>{drive_.string() + "/TWIN", drive_.string() + "/Twin"}));
  // A name found exactly needs no reading at all; one found ignoring case
  // one reading.
  const testing::DirectoryOpens again(drive_);
  EXPECT_EQ(mapDosPath(drive_.string(), "C:\\SAVANTOR\\FILE.TXT").status, MapStatus::found);
  EXPECT_EQ(again.count(), 0);
  EXPECT_EQ(mapDosPath(drive_.string(), "C:\\savantor").status, MapStatus::found);
  EXPECT_EQ(again.count(), 1);
}

TEST(DriveCRoot, ARelativeDriveIsAnchoredAtTheStartingDirectory) {
  TempDirectory temp;
  fs::create_directories(temp.path() / "drive" / "SAVANTOR");
  WorkingDirectoryGuard cwd;
  fs::current_path(temp.path());
  EnvironmentGuard driveC("SVMENU_DRIVE_C", "drive");
  // Settled once, at the start.
  const std::string root = settledDriveC();
  EXPECT_TRUE(fs::path(root).is_absolute());
  // After the tool directory has become current, drive C is where it was.
  fs::current_path(temp.path() / "drive" / "SAVANTOR");
  const MappedPath mapped = mapDosPath(root, "C:\\SAVANTOR");
  ASSERT_EQ(mapped.status, MapStatus::found);
  EXPECT_TRUE(fs::equivalent(mapped.host, temp.path() / "drive" / "SAVANTOR"));
}

TEST(DosPathOrHostPath, ADriveLetterOrABackslashMakesADosPath) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\TOOLS\\SVCMD", true}, {"c:svcmd", true},  {"Z:", true},        {"\\COMMAND.COM", true},
      {"tools\\svcmd", true},     {"/usr/bin/svcmd", false}, {"svcmd", false}, {"./a:b", false},
      {"1:\\X", true},  // a backslash all the same
      {"ab:", false},             {"", false},
  };
  for (const auto& [value, dos] : cases) EXPECT_EQ(isDosPath(value), dos) << value;
}

TEST(EnvironmentValue, TakesTheFirstEntryWithExactlyThatName) {
  {
    EnvironmentList list({"comspec=lower", "COMSPECX=longer", "COMSPEC", "COMSPEC=first", "COMSPEC=second"});
    EXPECT_EQ(environmentValue("COMSPEC"), "first");
  }
  {
    EnvironmentList list({"COMSPEC=", "COMSPEC=second"});
    EXPECT_EQ(environmentValue("COMSPEC"), "");
  }
  {
    EnvironmentList list({"comspec=lower", "PATH=/bin"});
    EXPECT_EQ(environmentValue("COMSPEC"), std::nullopt);
  }
  {
    EnvironmentList list({"COMSPEC=a=b"});
    EXPECT_EQ(environmentValue("COMSPEC"), "a=b");
  }
}

}  // namespace
}  // namespace svmenu
