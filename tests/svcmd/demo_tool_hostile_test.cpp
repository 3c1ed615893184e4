// The demo drive's tool against what others can put in its folders: C:\BACKUPS
// and C:\RESTORED are the operators' to write, so a job (root's above all)
// meets links planted where it writes, files and folders swapped while it
// works, and archives made to do harm. None of it may make the tool write
// outside the drive, and one bad member of an archive costs only itself.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "svcmd/demo_tool.h"

#ifdef SVCMD_BINARY

namespace svmenu::svcmd {
namespace {

// The host's own program of that name, for a stand-in to run after its harm.
std::string realProgram(const std::string& name) {
  for (const char* directory : {"/usr/bin", "/bin"}) {
    const fs::path path = fs::path(directory) / name;
    if (::access(path.c_str(), X_OK) == 0) return path.string();
  }
  return name;
}

// Runs tar with these arguments in `directory`; the test fails unless it works.
void runTar(const fs::path& directory, const std::vector<std::string>& arguments) {
  testing::ChildRun run;
  run.arguments = {realProgram("tar")};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.directory = directory;
  const auto result = testing::runChild(run);
  ASSERT_EQ(result.exitStatus(), 0) << result.err;
}

// The entries of a folder, by name.
std::vector<std::string> entriesOf(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DemoToolAgainstOthers : public DemoTool {
protected:
  fs::path victim() const { return scratch_ / "victim"; }
  fs::path decoy() const { return scratch_ / "decoy"; }

  void SetUp() override {
    DemoTool::SetUp();
    testing::writeFile(victim(), "a file of root's that no backup may touch\n", 0600);
    fs::create_directory(decoy());
    fs::create_directories(drive() / "BACKUPS");
  }

  void expectVictimsUntouched() {
    EXPECT_EQ(testing::readFile(victim()), "a file of root's that no backup may touch\n");
    EXPECT_TRUE(fs::is_empty(decoy())) << "something was written into " << decoy();
  }
};

struct PlantedLink {
  std::string name;    // in C:\BACKUPS
  std::string target;  // "victim", "decoy" (a folder) or "nothing"
  int status;
  std::string message;  // for a refusal
};

TEST_F(DemoToolAgainstOthers, AFullBackupWritesThroughNoLinkPlantedInBackups) {
  const std::string refusal = "SAVANTOR BACKUP: C:\\BACKUPS\\0001-FULL.TAR is a symbolic link; the backup writes "
                              "through none.\n";
  const std::vector<PlantedLink> cases = {
      // The names the backup wrote its temporary files at before: no longer
      // used, so the links there are left alone.
      {".0001-FULL.TAR.part", "victim", 0, ""},
      {".BASELINE.new", "victim", 0, ""},
      {"0001-FULL.TAR", "victim", 1, refusal},
      {"0001-FULL.TAR", "decoy", 1, refusal},
      {"0001-FULL.TAR", "nothing", 1, refusal},
      {"BASELINE", "victim", 1,
       "SAVANTOR BACKUP: C:\\BACKUPS\\BASELINE is a symbolic link; the backup writes through none.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " -> " + c.target);
    fs::remove_all(drive() / "BACKUPS");
    fs::create_directory(drive() / "BACKUPS");
    const fs::path target = c.target == "victim" ? victim() : c.target == "decoy" ? decoy() : scratch_ / "nothing";
    fs::create_symlink(target, drive() / "BACKUPS" / c.name);

    ASSERT_EQ(command("COPY FULL.SV STARTUP.SV").exitStatus(), 0);
    const auto result = command("BACKUP");
    EXPECT_EQ(result.exitStatus(), c.status) << result.out << result.err;
    expectVictimsUntouched();
    EXPECT_FALSE(fs::exists(scratch_ / "nothing"));
    EXPECT_TRUE(fs::is_symlink(drive() / "BACKUPS" / c.name)) << "the planted link is gone";
    std::vector<std::string> left = {c.name};
    if (c.status == 0) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drive() / "BACKUPS/0001-FULL.TAR")));
      left = {c.name, "0001-FULL.TAR", "BASELINE"};
    } else {
      EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    }
    std::sort(left.begin(), left.end());
    // No temporary file of the backup's stays behind.
    EXPECT_EQ(entriesOf(drive() / "BACKUPS"), left);
  }
}

TEST_F(DemoToolAgainstOthers, AFullBackupRefusesAFolderInTheArchivesPlace) {
  fs::create_directory(drive() / "BACKUPS/0001-FULL.TAR");
  ASSERT_EQ(command("COPY FULL.SV STARTUP.SV").exitStatus(), 0);
  const auto result = command("BACKUP");
  EXPECT_EQ(result.exitStatus(), 1);
  EXPECT_NE(result.out.find("SAVANTOR BACKUP: C:\\BACKUPS\\0001-FULL.TAR is in the way: it is not a plain file.\n"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(fs::is_empty(drive() / "BACKUPS/0001-FULL.TAR"));
  EXPECT_EQ(entriesOf(drive() / "BACKUPS"), std::vector<std::string>{"0001-FULL.TAR"});
}

// Another account that can write C:\BACKUPS puts a link at the name that
// mktemp picked for a new file of the backup's, before the backup makes the
// file (here a mktemp that does so before it answers): the backup fails,
// and writes neither the victim nor an archive.
TEST_F(DemoToolAgainstOthers, AFullBackupWritesNothingThroughALinkAtItsNewFilesName) {
  for (const std::string file : {"BASELINE", "0001-FULL.TAR"}) {
    SCOPED_TRACE(file);
    fs::remove_all(drive() / "BACKUPS");
    fs::create_directory(drive() / "BACKUPS");
    standIn("mktemp", "made=$(" + realProgram("mktemp") + " \"$@\") || exit\n"
                      "case $made in */." + file + ".*) ln -s \"" + victim().string() + "\" \"$made\" ;; esac\n"
                      "printf '%s\\n' \"$made\"\n");
    ASSERT_EQ(command("COPY FULL.SV STARTUP.SV").exitStatus(), 0);
    const auto result = command("BACKUP");
    EXPECT_EQ(result.exitStatus(), 1) << result.out;
    EXPECT_NE(result.err.find("File exists"), std::string::npos) << result.err;
    expectVictimsUntouched();
    struct stat st {};
    ASSERT_EQ(::stat(victim().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive() / "BACKUPS/0001-FULL.TAR")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive() / "BACKUPS/BASELINE")));
  }
}

// An archive with a member of every kind that RESTORE refuses, each beside
// plain files it must still restore; and a second archive of the chain
// after it.
TEST_F(DemoToolAgainstOthers, RestoreSkipsEachRefusedMemberAndRestoresTheRest) {
  const fs::path source = scratch_ / "source";
  const fs::path data = source / "DATA";
  testing::writeFile(data / "PLAIN.TXT", "plain\n");
  testing::writeFile(data / "SUB/NESTED.TXT", "nested\n");
  testing::writeFile(data / "TARGET.TXT", "a file with two names\n");
  fs::create_hard_link(data / "TARGET.TXT", data / "HARD.TXT");
  fs::create_directory_symlink(decoy(), data / "LINK");
  testing::writeFile(data / "\"QUOTED\" NAME.TXT", "quoted\n");
  testing::writeFile(data / "NEW\nLINE.TXT", "newline\n");
  testing::writeFile(data / "STAR*", "a star, no wildcard\n");
  fs::create_symlink(victim(), data / "STARX");
  testing::writeFile(data / "TWICE.TXT", "the first of two\n");
  fs::create_symlink(victim(), data / "TWICE-LINK");
  testing::writeFile(data / "LONG", "a name too long to make\n");
  testing::writeFile(data / "DASH", "a name tar -T would take for an option\n");
  testing::writeFile(source / "below/DATA/LINK/BELOW.TXT", "below the link\n");

  const std::string archive = (drive() / "BACKUPS/0001-FULL.TAR").string();
  // In this order, so that TARGET.TXT is the file and HARD.TXT its link.
  runTar(source, {"-c", "-f", archive, "--no-recursion", "DATA", "DATA/PLAIN.TXT", "DATA/SUB", "DATA/SUB/NESTED.TXT",
                  "DATA/TARGET.TXT", "DATA/HARD.TXT", "DATA/LINK", "DATA/\"QUOTED\" NAME.TXT", "DATA/NEW\nLINE.TXT",
                  "DATA/STAR*", "DATA/STARX", "DATA/TWICE.TXT"});
  runTar(source, {"-r", "-f", archive, "--transform=s,^DATA/TWICE-LINK$,DATA/TWICE.TXT,",
                  "--transform=s,^DATA/LONG$,DATA/" + std::string(300, 'L') + ",",
                  "--transform=s,^DATA/DASH$,--to-command=touch PWNED,", "DATA/TWICE-LINK", "DATA/LONG", "DATA/DASH"});
  runTar(source / "below", {"-r", "-f", archive, "DATA/LINK/BELOW.TXT"});
  testing::writeFile(source / "later/DATA/LATER.TXT", "from the next archive\n");
  runTar(source / "later", {"-c", "-f", (drive() / "BACKUPS/0002-INCR.TAR").string(), "DATA"});
  // Nothing may go to TMPDIR: here it names no folder at all.
  fs::remove(temporary());

  const auto restore = job("RESTORE.SV", "RESTORE");
  EXPECT_EQ(restore.exitStatus(), 0) << restore.out;
  EXPECT_NE(restore.out.find("  extracted C:\\BACKUPS\\0001-FULL.TAR\n  extracted C:\\BACKUPS\\0002-INCR.TAR\n"
                             "  skipped   8 member(s) that were not plain files or folders inside C:\\RESTORED\n"),
            std::string::npos)
      << restore.out;
  // The hard link, the link, the member below it, the long name, the dash,
  // both members named TWICE.TXT and the link that "STAR*" must not match.
  EXPECT_EQ(testing::treeOf(drive() / "RESTORED"), (Tree{{"DATA", "<dir>"},
                                                         {"DATA/\"QUOTED\" NAME.TXT", "quoted\n"},
                                                         {"DATA/LATER.TXT", "from the next archive\n"},
                                                         {"DATA/NEW\nLINE.TXT", "newline\n"},
                                                         {"DATA/PLAIN.TXT", "plain\n"},
                                                         {"DATA/STAR*", "a star, no wildcard\n"},
                                                         {"DATA/SUB", "<dir>"},
                                                         {"DATA/SUB/NESTED.TXT", "nested\n"},
                                                         {"DATA/TARGET.TXT", "a file with two names\n"}}));
  expectVictimsUntouched();
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
    EXPECT_NE(entry.path().filename(), "PWNED") << entry.path();
  }
  EXPECT_FALSE(fs::exists(temporary()));
}

// The folder RESTORE unpacks into: on drive C, in C:\RESTORED, the
// restore's own and closed to everyone else, while tar unpacks into it
// (a tar that notes where it runs tells); gone afterwards.
TEST_F(DemoToolAgainstOthers, RestoreUnpacksInAPrivateFolderInRestored) {
  ASSERT_EQ(job("FULL.SV", "BACKUP").exitStatus(), 0);
  const fs::path seen = scratch_ / "seen";
  standIn("tar", "case \" $* \" in *\" -x \"*\" -T \"*) pwd -P >>\"" + seen.string() + "\"; stat -c '%a %u' . >>\"" +
                     seen.string() + "\" ;; esac\n"
                     "exec " + realProgram("tar") + " \"$@\"\n");
  const auto restore = job("RESTORE.SV", "RESTORE");
  EXPECT_EQ(restore.exitStatus(), 0) << restore.out;
  const auto lines = testing::readLines(seen);
  ASSERT_EQ(lines.size(), 2u);
  const fs::path folder = lines[0];
  EXPECT_EQ(folder.parent_path(), fs::canonical(drive() / "RESTORED"));
  EXPECT_TRUE(folder.filename().string().starts_with(".RESTORE.")) << folder;
  EXPECT_EQ(lines[1], "700 " + std::to_string(::geteuid()));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(entriesOf(drive() / "RESTORED"), std::vector<std::string>{"DATA"});
}

// Another account that can write C:\RESTORED swaps the restore's new
// private folder for one of its choosing before the restore goes in (here a
// mktemp that does so before it answers): a link to another folder, or a
// folder of another account's. The restore unpacks nothing, anywhere.
TEST_F(DemoToolAgainstOthers, RestoreRefusesAPrivateFolderSwappedUnderIt) {
  ASSERT_EQ(job("FULL.SV", "BACKUP").exitStatus(), 0);
  std::vector<std::pair<std::string, std::string>> swaps = {
      {"a link to a folder of the restore's own", "ln -s \"" + decoy().string() + "\" \"$made\""},
  };
  if (::geteuid() == 0) {
    swaps.emplace_back("a folder of another account's",
                       "mkdir -m 0700 \"$made\" && chown " + std::to_string(testing::unprivilegedId) + " \"$made\"");
  }
  for (const auto& [what, swap] : swaps) {
    SCOPED_TRACE(what);
    fs::remove_all(drive() / "RESTORED");
    fs::remove_all(scratch_ / "taken");
    standIn("mktemp", "made=$(" + realProgram("mktemp") + " \"$@\") || exit\n"
                      "if [ \"$1\" = -d ]; then\n"
                      "  mv \"$made\" \"" + (scratch_ / "taken").string() + "\" && " + swap + "\n"
                      "fi\n"
                      "printf '%s\\n' \"$made\"\n");
    ASSERT_EQ(command("COPY RESTORE.SV STARTUP.SV").exitStatus(), 0);
    const auto restore = command("RESTORE");
    EXPECT_EQ(restore.exitStatus(), 1) << restore.out << restore.err;
    EXPECT_NE(restore.out.find("was changed by another account; nothing was unpacked from 0001-FULL.TAR.\n"),
              std::string::npos)
        << restore.out;
    expectVictimsUntouched();
    EXPECT_TRUE(fs::is_empty(scratch_ / "taken"));
    EXPECT_FALSE(fs::exists(drive() / "RESTORED/DATA"));
  }
}

}  // namespace
}  // namespace svmenu::svcmd

#endif
