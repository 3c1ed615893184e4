// The demo drive's tool at its work: full, daily and incremental backups,
// the chain's restore, and what it refuses to do (svcmd/demo_tool.h runs
// it as the menu does). What others may put in its folders is
// demo_tool_hostile_test.cpp's.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "svcmd/demo_tool.h"

#ifdef SVCMD_BINARY

namespace svmenu::svcmd {
namespace {

TEST_F(DemoTool, FullThenIncrementalThenRestoreGivesBackTheLatestFiles) {
  const Tree original = testing::treeOf(drive() / "DATA");

  const auto full = job("FULL.SV", "BACKUP");
  EXPECT_EQ(full.exitStatus(), 0) << full.out;
  EXPECT_NE(full.out.find("C:\\BACKUPS\\0001-FULL.TAR (3 file(s))"), std::string::npos) << full.out;
  EXPECT_EQ(listedFiles(full.out).size(), 3u);

  change("LETTERS/MEMO.TXT", "The backup now runs at seven.\n");
  change("NEW.TXT", "a file made after the full backup\n");
  const auto incremental = job("INCR.SV", "backup");  // the tool's name in another case
  EXPECT_EQ(incremental.exitStatus(), 0) << incremental.out;
  EXPECT_NE(incremental.out.find("C:\\BACKUPS\\0002-INCR.TAR (2 file(s))"), std::string::npos) << incremental.out;
  auto files = listedFiles(incremental.out);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"DATA/LETTERS/MEMO.TXT", "DATA/NEW.TXT"}));

  // Changed after the last backup: not in any archive, so not restored.
  change("LATE.TXT", "too late for the backup\n");

  ASSERT_FALSE(fs::exists(drive() / "RESTORED"));
  const auto restore = job("RESTORE.SV", "RESTORE");
  EXPECT_EQ(restore.exitStatus(), 0) << restore.out;
  EXPECT_NE(restore.out.find("extracted C:\\BACKUPS\\0001-FULL.TAR\n  extracted C:\\BACKUPS\\0002-INCR.TAR\n"),
            std::string::npos)
      << restore.out;

  Tree expected = testing::treeOf(drive() / "DATA");
  expected.erase("LATE.TXT");
  EXPECT_NE(expected, original);
  EXPECT_EQ(testing::treeOf(drive() / "RESTORED/DATA"), expected);
}

TEST_F(DemoTool, DailyKeepsTheBaselineAndIncrementalMovesIt) {
  ASSERT_EQ(job("FULL.SV", "BACKUP").exitStatus(), 0);
  const timespec afterFull = baselineTime();

  change("ACCOUNTS.CSV", "account,holder,balance\n1001,Miller,300.00\n");
  const auto firstDaily = job("DAILY.SV", "BACKUP");
  EXPECT_EQ(firstDaily.exitStatus(), 0) << firstDaily.out;
  EXPECT_EQ(listedFiles(firstDaily.out), (std::vector<std::string>{"DATA/ACCOUNTS.CSV"}));
  EXPECT_TRUE(baselineTime() == afterFull);

  change("README.TXT", "read me again\n");
  const auto secondDaily = job("DAILY.SV", "BACKUP");
  auto files = listedFiles(secondDaily.out);
  std::sort(files.begin(), files.end());
  // Everything since the full backup, the first daily's change included.
  EXPECT_EQ(files, (std::vector<std::string>{"DATA/ACCOUNTS.CSV", "DATA/README.TXT"}));
  EXPECT_TRUE(baselineTime() == afterFull);

  letTheClockPassTheData();
  const auto incremental = job("INCR.SV", "BACKUP");
  files = listedFiles(incremental.out);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"DATA/ACCOUNTS.CSV", "DATA/README.TXT"}));
  EXPECT_FALSE(baselineTime() == afterFull);

  const auto thirdDaily = job("DAILY.SV", "BACKUP");
  EXPECT_EQ(thirdDaily.exitStatus(), 0);
  EXPECT_TRUE(listedFiles(thirdDaily.out).empty()) << thirdDaily.out;

  // The chain, restored in order, ends with every archive's latest files.
  ASSERT_EQ(job("RESTORE.SV", "RESTORE").exitStatus(), 0);
  EXPECT_EQ(testing::treeOf(drive() / "RESTORED/DATA"), testing::treeOf(drive() / "DATA"));
  Tree backups = testing::treeOf(drive() / "BACKUPS");
  std::vector<std::string> archives;
  for (const auto& [name, content] : backups) archives.push_back(name);
  EXPECT_EQ(archives, (std::vector<std::string>{"0001-FULL.TAR", "0002-DAILY.TAR", "0003-DAILY.TAR", "0004-INCR.TAR",
                                                "0005-DAILY.TAR", "BASELINE"}));
}

TEST_F(DemoTool, ANewFullBackupStartsANewChain) {
  ASSERT_EQ(job("FULL.SV", "BACKUP").exitStatus(), 0);
  change("OLD.TXT", "only in the first chain\n");
  ASSERT_EQ(job("INCR.SV", "BACKUP").exitStatus(), 0);
  fs::remove(drive() / "DATA/OLD.TXT");
  ASSERT_EQ(job("FULL.SV", "BACKUP").exitStatus(), 0);
  const auto restore = job("RESTORE.SV", "RESTORE");
  EXPECT_EQ(restore.exitStatus(), 0);
  EXPECT_EQ(restore.out.find("0001-FULL.TAR"), std::string::npos) << restore.out;
  EXPECT_NE(restore.out.find("extracted C:\\BACKUPS\\0003-FULL.TAR"), std::string::npos) << restore.out;
  EXPECT_EQ(testing::treeOf(drive() / "RESTORED/DATA"), testing::treeOf(drive() / "DATA"));
}

// Archives and the baseline are new files of the backup's own, their mode
// the umask's as for any new file: 0600 under the scheduled unit's 0077.
TEST_F(DemoTool, ArchivesTakeTheirModeFromTheUmask) {
  const auto modeOf = [&](const std::string& name) {
    struct stat st {};
    EXPECT_EQ(lstat((drive() / "BACKUPS" / name).c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  };
  ASSERT_EQ(command("COPY FULL.SV STARTUP.SV").exitStatus(), 0);
  ASSERT_EQ(command("BACKUP", 077).exitStatus(), 0);
  EXPECT_EQ(modeOf("0001-FULL.TAR"), 0600u);
  EXPECT_EQ(modeOf("BASELINE"), 0600u);
  ASSERT_EQ(command("BACKUP", 022).exitStatus(), 0);
  EXPECT_EQ(modeOf("0002-FULL.TAR"), 0644u);
  EXPECT_EQ(modeOf("BASELINE"), 0644u);
}

// An archive in C:\BACKUPS may come from anyone who can write there. Run by
// root, RESTORE must give back plain files and folders only: no owner taken
// from the archive, no set-user-ID or set-group-ID bit, no link, no device,
// and nothing outside C:\RESTORED.
TEST_F(DemoTool, RestoreByRootGivesBackOnlyPlainFilesAndFolders) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a device and a file owned by another account";
  const fs::path source = scratch_ / "source";
  fs::create_directories(source / "DATA/SUB");
  testing::writeFile(source / "DATA/PLAIN.TXT", "plain\n");
  testing::writeFile(source / "DATA/SUB/NESTED.TXT", "nested\n");
  testing::writeFile(source / "DATA/SETUID", "#!/bin/sh\nid\n", 0755);
  ASSERT_EQ(chown((source / "DATA/SETUID").c_str(), 4242, 4242), 0);
  ASSERT_EQ(chmod((source / "DATA/SETUID").c_str(), 06755), 0);  // after chown, which clears the bits
  fs::create_directory_symlink("/etc", source / "DATA/ETC");
  ASSERT_EQ(mknod((source / "DATA/NULL").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  testing::writeFile(scratch_ / "ESCAPED.TXT", "from the archive\n");
  const fs::path absolute = scratch_ / "ABSOLUTE.TXT";
  testing::writeFile(absolute, "from the archive\n");

  fs::create_directories(drive() / "BACKUPS");
  const std::string archive = (drive() / "BACKUPS/0001-FULL.TAR").string();
  const auto tar = [&](std::vector<std::string> arguments) {
    testing::ChildRun run;
    run.arguments = {"/bin/tar"};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.directory = source;
    const auto result = testing::runChild(run);
    ASSERT_EQ(result.exitStatus(), 0) << result.err;
  };
  tar({"-c", "-f", archive, "DATA"});
  tar({"-r", "-P", "-f", archive, "../ESCAPED.TXT", absolute.string()});
  // What the archive's members would overwrite, were they let out.
  testing::writeFile(scratch_ / "ESCAPED.TXT", "before\n");
  testing::writeFile(absolute, "before\n");

  const auto restore = job("RESTORE.SV", "RESTORE");
  EXPECT_EQ(restore.exitStatus(), 0) << restore.out;
  EXPECT_NE(restore.out.find("  skipped   4 member(s) that were not plain files or folders inside C:\\RESTORED\n"),
            std::string::npos)
      << restore.out;

  EXPECT_EQ(testing::treeOf(drive() / "RESTORED"), (Tree{{"DATA", "<dir>"},
                                                         {"DATA/PLAIN.TXT", "plain\n"},
                                                         {"DATA/SETUID", "#!/bin/sh\nid\n"},
                                                         {"DATA/SUB", "<dir>"},
                                                         {"DATA/SUB/NESTED.TXT", "nested\n"}}));
  struct stat st {};
  ASSERT_EQ(lstat((drive() / "RESTORED/DATA/SETUID").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07000, 0u) << std::oct << st.st_mode;
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(testing::readFile(scratch_ / "ESCAPED.TXT"), "before\n");
  EXPECT_EQ(testing::readFile(absolute), "before\n");
  // The private folder it unpacked into, in C:\RESTORED, is gone (the tree
  // above holds nothing else), and nothing went to TMPDIR.
  EXPECT_TRUE(fs::is_empty(temporary()));
}

struct RefusalCase {
  std::string setupFile;
  std::string tool;
  std::string message;
};

TEST_F(DemoTool, RefusesWhatItCannotDo) {
  testing::writeFile(drive() / "SAVANTOR/ODD.SV", "MODE=SIDEWAYS\n");
  const std::vector<RefusalCase> cases = {
      {"INCR.SV", "BACKUP", "SAVANTOR BACKUP: there is no FULL backup yet; run a FULL backup first.\n"},
      {"DAILY.SV", "BACKUP", "SAVANTOR BACKUP: there is no FULL backup yet; run a FULL backup first.\n"},
      {"RESTORE.SV", "RESTORE", "SAVANTOR RESTORE: there is no FULL backup in C:\\BACKUPS to restore from.\n"},
      {"RESTORE.SV", "BACKUP", "SAVANTOR BACKUP: STARTUP.SV asks for a restore; run RESTORE for that.\n"},
      {"FULL.SV", "RESTORE", "SAVANTOR RESTORE: STARTUP.SV asks for a FULL backup; run BACKUP for that.\n"},
      {"ODD.SV", "BACKUP", "SAVANTOR BACKUP: STARTUP.SV names no backup this tool knows (MODE=SIDEWAYS).\n"},
  };
  for (const auto& c : cases) {
    const auto result = job(c.setupFile, c.tool);
    EXPECT_EQ(result.exitStatus(), 1) << c.setupFile << " " << c.tool;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(drive() / "RESTORED")) << c.setupFile << " " << c.tool;
    if (fs::exists(drive() / "BACKUPS")) {
      EXPECT_TRUE(testing::treeOf(drive() / "BACKUPS").empty()) << c.setupFile << " " << c.tool;
    }
  }
}

}  // namespace
}  // namespace svmenu::svcmd

#endif
