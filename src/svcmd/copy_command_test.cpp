// COPY as the menu meets it: svcmd run as a process in a scratch directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/host_fixture.h"
#include "support/private_etc.h"
#include "svcmd/child_process.h"

#ifdef SVCMD_BINARY

namespace svmenu::svcmd {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

constexpr const char* copiedOne = "        1 file(s) copied\n";
constexpr const char* copiedNone = "        0 file(s) copied\n";

testing::ChildResult runSvcmd(const fs::path& directory, const std::string& line,
                              std::optional<rlim_t> fileSizeLimit = std::nullopt, bool fileSizeSignalIgnored = true) {
  testing::ChildRun run;
  run.arguments = {SVCMD_BINARY, "/C", line};
  run.directory = directory;
  run.fileSizeLimit = fileSizeLimit;
  run.fileSizeSignalIgnored = fileSizeSignalIgnored;
  return testing::runChild(run);
}

// Lays out a tree in name order: "<dir>" makes a directory, "-> target" a
// symbolic link, "== name" a hard link to an entry made before, anything
// else a file with that content.
void layOut(const fs::path& directory, const Tree& tree) {
  for (const auto& [name, content] : tree) {
    if (content == "<dir>") {
      fs::create_directories(directory / name);
    } else if (content.starts_with("-> ")) {
      fs::create_symlink(content.substr(3), directory / name);
    } else if (content.starts_with("== ")) {
      fs::create_hard_link(directory / content.substr(3), directory / name);
    } else {
      testing::writeFile(directory / name, content);
    }
  }
}

struct CopyCase {
  std::string title;
  Tree before;
  std::string line;
  std::string out;
  int status;
  Tree after;  // the whole directory afterwards: no temporary file may remain
};

TEST(Copy, CasesOfNamesReportsAndFailures) {
  const std::string big(200'000, 'x');  // more than one buffer's worth
  const std::vector<CopyCase> cases = {
      {"exact names",
       {{"FULL.SV", "full"}, {"STARTUP.SV", "old"}},
       "COPY FULL.SV STARTUP.SV", copiedOne, 0,
       {{"FULL.SV", "full"}, {"STARTUP.SV", "full"}}},
      {"command and names in any case; the destination keeps its name",
       {{"Full.Sv", "full"}, {"startup.sv", "old"}},
       "copy FULL.SV STARTUP.SV", copiedOne, 0,
       {{"Full.Sv", "full"}, {"startup.sv", "full"}}},
      {"a missing destination is created as given",
       {{"incr.sv", "incr"}},
       "CoPy INCR.SV Startup.SV", copiedOne, 0,
       {{"incr.sv", "incr"}, {"Startup.SV", "incr"}}},
      {"the exact name wins over a case-blind one",
       {{"FULL.SV", "upper"}, {"full.sv", "lower"}, {"STARTUP.SV", "old"}},
       "COPY full.sv STARTUP.SV", copiedOne, 0,
       {{"FULL.SV", "upper"}, {"full.sv", "lower"}, {"STARTUP.SV", "lower"}}},
      {"extra blanks between words",
       {{"FULL.SV", "full"}},
       "  COPY   FULL.SV\tSTARTUP.SV  ", copiedOne, 0,
       {{"FULL.SV", "full"}, {"STARTUP.SV", "full"}}},
      {"an empty source gives an empty destination",
       {{"FULL.SV", ""}, {"STARTUP.SV", "old"}},
       "COPY FULL.SV STARTUP.SV", copiedOne, 0,
       {{"FULL.SV", ""}, {"STARTUP.SV", ""}}},
      {"a large source is copied whole",
       {{"FULL.SV", big}, {"STARTUP.SV", "old"}},
       "COPY FULL.SV STARTUP.SV", copiedOne, 0,
       {{"FULL.SV", big}, {"STARTUP.SV", big}}},
      {"a source reached through a link",
       {{"REAL.SV", "real"}, {"FULL.SV", "-> REAL.SV"}},
       "COPY FULL.SV STARTUP.SV", copiedOne, 0,
       {{"REAL.SV", "real"}, {"FULL.SV", "-> REAL.SV"}, {"STARTUP.SV", "real"}}},
      {"a missing source",
       {{"STARTUP.SV", "old"}},
       "COPY INCR.SV STARTUP.SV", std::string("File not found - INCR.SV\n") + copiedNone, 1,
       {{"STARTUP.SV", "old"}}},
      {"two case-blind candidates and no exact one name nothing",
       {{"Full.sv", "a"}, {"fULL.sv", "b"}},
       "COPY FULL.SV STARTUP.SV", std::string("File not found - FULL.SV\n") + copiedNone, 1,
       {{"Full.sv", "a"}, {"fULL.sv", "b"}}},
      {"a dangling link is no source",
       {{"FULL.SV", "-> GONE.SV"}},
       "COPY FULL.SV STARTUP.SV", std::string("File not found - FULL.SV\n") + copiedNone, 1,
       {{"FULL.SV", "-> GONE.SV"}}},
      {"a file onto itself",
       {{"FULL.SV", "full"}},
       "COPY FULL.SV full.sv", std::string("File cannot be copied onto itself - full.sv\n") + copiedNone, 1,
       {{"FULL.SV", "full"}}},
      {"a file onto a hard link of itself",
       {{"FULL.SV", "full"}, {"STARTUP.SV", "== FULL.SV"}},
       "COPY FULL.SV STARTUP.SV", std::string("File cannot be copied onto itself - STARTUP.SV\n") + copiedNone, 1,
       {{"FULL.SV", "full"}, {"STARTUP.SV", "full"}}},
      {"no names", {}, "COPY", "Required parameter missing\n", 1, {}},
      {"one name", {{"FULL.SV", "full"}}, "COPY FULL.SV", "Required parameter missing\n", 1, {{"FULL.SV", "full"}}},
      {"three names",
       {{"FULL.SV", "full"}},
       "COPY FULL.SV STARTUP.SV THIRD", "Too many parameters - THIRD\n", 1,
       {{"FULL.SV", "full"}}},
      {"a switch", {{"FULL.SV", "full"}}, "COPY /Y FULL.SV STARTUP.SV", "Invalid switch - /Y\n", 1, {{"FULL.SV", "full"}}},
      {"a DOS path",
       {{"FULL.SV", "full"}},
       "COPY FULL.SV ..\\STARTUP.SV", "Invalid path - ..\\STARTUP.SV\n", 1,
       {{"FULL.SV", "full"}}},
      {"a host path",
       {{"SUB", "<dir>"}, {"SUB/FULL.SV", "full"}},
       "COPY SUB/FULL.SV STARTUP.SV", "Invalid path - SUB/FULL.SV\n", 1,
       {{"SUB", "<dir>"}, {"SUB/FULL.SV", "full"}}},
      {"a drive", {{"FULL.SV", "full"}}, "COPY C:FULL.SV STARTUP.SV", "Invalid path - C:FULL.SV\n", 1, {{"FULL.SV", "full"}}},
      {"the parent directory", {}, "COPY .. STARTUP.SV", "Invalid path - ..\n", 1, {}},
      {"a directory as source",
       {{"FULL.SV", "<dir>"}, {"STARTUP.SV", "old"}},
       "COPY FULL.SV STARTUP.SV", "Cannot read FULL.SV - Is a directory\n", 1,
       {{"FULL.SV", "<dir>"}, {"STARTUP.SV", "old"}}},
      {"a directory as destination",
       {{"FULL.SV", "full"}, {"startup.sv", "<dir>"}},
       "COPY FULL.SV STARTUP.SV", "Cannot write STARTUP.SV - Is a directory\n", 1,
       {{"FULL.SV", "full"}, {"startup.sv", "<dir>"}}},
      {"a link as destination is not replaced",
       {{"FULL.SV", "full"}, {"OTHER.SV", "other"}, {"STARTUP.SV", "-> OTHER.SV"}},
       "COPY FULL.SV STARTUP.SV", "Cannot write STARTUP.SV - Not a regular file\n", 1,
       {{"FULL.SV", "full"}, {"OTHER.SV", "other"}, {"STARTUP.SV", "-> OTHER.SV"}}},
      {"a source that fails while it is read (EIO)",
       {{"FULL.SV", "-> /proc/self/mem"}, {"STARTUP.SV", "old"}},
       "COPY FULL.SV STARTUP.SV", "Cannot read FULL.SV - Input/output error\n", 1,
       {{"FULL.SV", "-> /proc/self/mem"}, {"STARTUP.SV", "old"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory scratch;
    layOut(scratch.path(), c.before);
    const auto result = runSvcmd(scratch.path(), c.line);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus(), c.status);
    EXPECT_EQ(testing::treeOf(scratch.path()), c.after);
  }
}

TEST(Copy, ReplacesTheDestinationAsAWhole) {
  testing::TempDirectory scratch;
  testing::writeFile(scratch / "INCR.SV", "MODE=INCREMENTAL\n");
  testing::writeFile(scratch / "STARTUP.SV", "MODE=FULL\n");
  struct stat before {};
  ASSERT_EQ(stat((scratch / "STARTUP.SV").c_str(), &before), 0);
  // A reader that opened the old file keeps reading the old contents: the
  // copy swaps in a new file instead of rewriting the old one in place.
  const int reader = open((scratch / "STARTUP.SV").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  const auto result = runSvcmd(scratch.path(), "COPY INCR.SV STARTUP.SV");
  EXPECT_EQ(result.out, copiedOne);
  EXPECT_EQ(result.exitStatus(), 0);

  char buffer[64] = {};
  const ssize_t got = pread(reader, buffer, sizeof buffer, 0);
  close(reader);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "MODE=FULL\n");
  EXPECT_EQ(testing::readFile(scratch / "STARTUP.SV"), "MODE=INCREMENTAL\n");
  struct stat after {};
  ASSERT_EQ(stat((scratch / "STARTUP.SV").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
}

TEST(Copy, KeepsTheDestinationsPermissionsElseTakesTheSources) {
  testing::TempDirectory scratch;
  testing::writeFile(scratch / "FULL.SV", "full", 0775);
  testing::writeFile(scratch / "STARTUP.SV", "old", 0600);
  ASSERT_EQ(runSvcmd(scratch.path(), "COPY FULL.SV STARTUP.SV").exitStatus(), 0);
  ASSERT_EQ(runSvcmd(scratch.path(), "COPY FULL.SV NEW.SV").exitStatus(), 0);
  struct stat st {};
  ASSERT_EQ(stat((scratch / "STARTUP.SV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(stat((scratch / "NEW.SV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);  // a new file: the source's bits under the umask
}

TEST(Copy, AFailedWriteLeavesTheOldDestinationAndNoTemporaryFile) {
  // A file size limit makes the write of the new copy fail half-way, as a
  // full disk would. Its SIGXFSZ, ignored or at its default (as the menu
  // starts every command), is held by COPY: the write fails with EFBIG.
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
    for (const std::size_t size : {std::size_t{16 * 1024}, std::size_t{300'000}}) {
      SCOPED_TRACE(size);
      testing::TempDirectory scratch;
      const std::string source(size, 's');
      testing::writeFile(scratch / "FULL.SV", source);
      testing::writeFile(scratch / "STARTUP.SV", "old");
      const auto result = runSvcmd(scratch.path(), "COPY FULL.SV STARTUP.SV", 4096, ignored);
      EXPECT_EQ(result.signal(), 0);
      EXPECT_EQ(result.out, "Cannot write STARTUP.SV - File too large\n");
      EXPECT_EQ(result.exitStatus(), 1);
      EXPECT_EQ(testing::treeOf(scratch.path()), (Tree{{"FULL.SV", source}, {"STARTUP.SV", "old"}}));
    }
  }
}

TEST(Copy, AFifoIsRefusedWithoutWaitingForAWriter) {
  testing::TempDirectory scratch;
  ASSERT_EQ(mkfifo((scratch / "FULL.SV").c_str(), 0644), 0);
  testing::writeFile(scratch / "STARTUP.SV", "old");
  const auto result = runSvcmd(scratch.path(), "COPY FULL.SV STARTUP.SV");
  EXPECT_EQ(result.out, "Cannot read FULL.SV - Not a regular file\n");
  EXPECT_EQ(result.exitStatus(), 1);
  EXPECT_EQ(testing::readFile(scratch / "STARTUP.SV"), "old");
}

// Permission bits bind only users without CAP_DAC_OVERRIDE: as root, svcmd
// runs as an unprivileged user on a scratch tree that user owns; otherwise
// as the tree's owner, this test's user.
TEST(Copy, PermissionFailuresLeaveEverythingAsItWas) {
  struct PermissionCase {
    const char* title;
    mode_t sourceMode;
    mode_t destinationMode;
    mode_t directoryMode;
    std::string line;
    std::string out;
    int status = 1;
    std::string startup = "old";  // STARTUP.SV afterwards
  };
  const PermissionCase cases[] = {
      {"a source that may not be read", 0000, 0644, 0755, "COPY FULL.SV STARTUP.SV",
       "Cannot read FULL.SV - Permission denied\n"},
      // No temporary file can be made there: the file is written in place.
      {"a read-only directory: written in place", 0644, 0644, 0555, "COPY FULL.SV STARTUP.SV", copiedOne, 0,
       "full"},
      {"a read-only directory: no new file", 0644, 0644, 0555, "COPY FULL.SV NEW.SV",
       "Cannot write NEW.SV - Permission denied\n"},
      {"a read-only destination is not replaced", 0644, 0444, 0755, "COPY FULL.SV startup.sv",
       "Cannot write startup.sv - Permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testing::TempDirectory scratch;
    testing::writeFile(scratch / "FULL.SV", "full", c.sourceMode);
    testing::writeFile(scratch / "STARTUP.SV", "old", c.destinationMode);
    if (geteuid() == 0) {
      for (const auto& path : {scratch.path(), scratch / "FULL.SV", scratch / "STARTUP.SV"}) {
        ASSERT_EQ(chown(path.c_str(), testing::unprivilegedId, testing::unprivilegedId), 0);
      }
    }
    ASSERT_EQ(chmod(scratch.path().c_str(), c.directoryMode), 0);
    testing::ChildRun run;
    run.arguments = {SVCMD_BINARY, "/C", c.line};
    run.directory = scratch.path();
    run.unprivileged = true;
    const auto result = testing::runChild(run);
    // Read back also when the test runs as the files' owner, without root.
    chmod(scratch.path().c_str(), 0755);
    chmod((scratch / "FULL.SV").c_str(), 0644);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.exitStatus(), c.status);
    EXPECT_EQ(testing::treeOf(scratch.path()), (Tree{{"FULL.SV", "full"}, {"STARTUP.SV", c.startup}}));
  }
}

// An existing destination keeps its owner, group and mode: the temporary
// file takes them (atomic), or where the user may not give the file away or
// the directory takes no new file, it is rewritten in place. Each way, a
// write that fails part-way (a file size limit, as a full disk) is reported
// with status 1: atomic, the old file stays; in place, it is left incomplete.
TEST(Copy, KeepsTheDestinationsOwnerGroupAndModeAtomicOrInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for files of other owners";
  constexpr uid_t user = testing::unprivilegedId;
  struct Case {
    const char* title;
    bool asUser;        // svcmd runs as `user`, else as root
    uid_t directoryOwner;
    mode_t directoryMode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool inPlace;
  };
  const Case cases[] = {
      {"root replaces another user's file", false, 0, 0755, user, user, 0640, false},
      {"root replaces a file of root's in a group", false, 0, 0755, 0, user, 0664, false},
      {"the user may not give the file to root", true, user, 0755, 0, user, 0664, true},
      {"the directory takes no new file", true, 0, 0755, 0, user, 0664, true},
      {"a sticky directory of all", true, 0, 01777, 0, user, 0660, true},
  };
  const std::string source(10'000, 'n');
  // A copy of svcmd that the user can run wherever the build tree lies.
  testing::TempDirectory programs;
  ::chmod(programs.path().c_str(), 0755);
  const fs::path svcmd = testing::installProgramsFor(programs / "bin").parent_path() / "svcmd";
  for (const Case& c : cases) {
    for (const bool limited : {false, true}) {
      SCOPED_TRACE(std::string(c.title) + (limited ? ", the write fails part-way" : ""));
      testing::TempDirectory scratch;
      testing::writeFile(scratch / "FULL.SV", source, 0644);
      // Longer than the source: what is left over must go.
      testing::writeFile(scratch / "STARTUP.SV", std::string(20'000, 'o'), c.mode);
      ASSERT_EQ(chown((scratch / "STARTUP.SV").c_str(), c.owner, c.group), 0);
      ASSERT_EQ(chmod((scratch / "STARTUP.SV").c_str(), c.mode), 0);
      ASSERT_EQ(chown(scratch.path().c_str(), c.directoryOwner, c.directoryOwner), 0);
      ASSERT_EQ(chmod(scratch.path().c_str(), c.directoryMode), 0);
      struct stat before {};
      ASSERT_EQ(stat((scratch / "STARTUP.SV").c_str(), &before), 0);

      testing::ChildRun run;
      run.arguments = {svcmd.string(), "/C", "COPY FULL.SV STARTUP.SV"};
      run.directory = scratch.path();
      run.unprivileged = c.asUser;
      if (limited) run.fileSizeLimit = 4096;
      const auto result = testing::runChild(run);
      chmod(scratch.path().c_str(), 0755);

      struct stat after {};
      ASSERT_EQ(stat((scratch / "STARTUP.SV").c_str(), &after), 0);
      EXPECT_EQ(after.st_uid, c.owner);
      EXPECT_EQ(after.st_gid, c.group);
      EXPECT_EQ(after.st_mode & 07777, c.mode);
      // A failed replacement leaves the old file itself.
      EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace || limited);
      const auto contents = testing::readFile(scratch / "STARTUP.SV").value_or("");
      if (!limited) {
        EXPECT_EQ(result.out, copiedOne);
        EXPECT_EQ(result.exitStatus(), 0);
        EXPECT_EQ(contents, source);
      } else {
        EXPECT_EQ(result.out, "Cannot write STARTUP.SV - File too large\n");
        EXPECT_EQ(result.exitStatus(), 1);
        EXPECT_NE(contents, source);
        if (!c.inPlace) {
          EXPECT_EQ(contents, std::string(20'000, 'o'));
        }
      }
      // No temporary file either way.
      EXPECT_EQ(testing::treeOf(scratch.path()).size(), 2u);
    }
  }
}

}  // namespace
}  // namespace svmenu::svcmd

#endif
