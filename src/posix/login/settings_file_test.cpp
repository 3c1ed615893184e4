/*
 * Tests the settings from the file's text up to the choice the menu makes: parsing alone, values
 * against real files in a temporary directory, the shipped sample, the file's owner, mode and
 * type, and last the order of file, environment and defaults. said folds a SettingsRead into a
 * Said, which holds either settings or the sentence about a fault, so one table can expect both
 * and one comparison serves them. onLine and settingsOf build the expected settings with their
 * origin, file and line. Most owner and mode cases need root and are skipped without it.
 */
#include "posix/login/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "posix/login/settings_order.h"
#include "support/host_fixture.h"

namespace svmenu {
namespace {

// A value of the file, read from `line`.
std::optional<Setting> onLine(std::string value, std::size_t line, std::string file = "/etc/svmenu.conf") {
  // The default file name is the one the parsing table passes to parseSettings. Tests that read a
  // real file must give its path, which becomes part of the setting's origin.
  return Setting{std::move(value), SettingOrigin::file, line, std::move(file)};
}

// What was read, as the menu would say it: the settings, or its line about
// the fault (after "svmenu: ").
struct Said {
  // Neither constructor is explicit, so a table row can give a FileSettings where a Said is
  // expected.
  Said(FileSettings settings) : read(std::move(settings)) {}
  Said(std::string line) : read(std::move(line)) {}
  std::variant<FileSettings, std::string> read;
  bool operator==(const Said&) const = default;
};
// The "svmenu: " prefix is added here, because settingsFaultText begins with the file's name.
Said said(const SettingsRead& read) {
  if (const auto* fault = std::get_if<SettingsFault>(&read)) return Said("svmenu: " + settingsFaultText(*fault));
  return Said(std::get<FileSettings>(read));
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Said's namespace. A
// failed comparison then shows the fault's sentence; settings are shown only as a word.
void PrintTo(const Said& said, std::ostream* out) {
  if (const auto* line = std::get_if<std::string>(&said.read)) *out << *line;
  else *out << "settings";
}

FileSettings settingsOf(std::optional<Setting> drive, std::optional<Setting> comspec, std::optional<Setting> path) {
  return {std::move(drive), std::move(comspec), std::move(path)};
}

TEST(SettingsFile, LinesCommentsAndFaults) {
  struct Case {
    const char* title;
    std::string text;
    Said expected;
  };
  const auto fault = [](const std::string& what) { return Said("svmenu: /etc/svmenu.conf: " + what); };
  const Case cases[] = {
      {"empty", "", FileSettings{}},
      {"comments and blanks only", "# SVMENU_DRIVE_C=/srv\n\n   \t\n  # COMSPEC=x\n", FileSettings{}},
      {"every name", "SVMENU_DRIVE_C=/srv/dos/c\nCOMSPEC=C:\\BIN\\CMD\nPATH=/opt/tool/bin:/usr/bin\n",
       settingsOf(onLine("/srv/dos/c", 1), onLine("C:\\BIN\\CMD", 2), onLine("/opt/tool/bin:/usr/bin", 3))},
      {"blanks around the line, a CR line end", "  SVMENU_DRIVE_C=/srv \r\n", settingsOf(onLine("/srv", 1), {}, {})},
      {"the value as it stands", "COMSPEC=\"/a b\"=c\n", settingsOf({}, onLine("\"/a b\"=c", 1), {})},
      {"no line end at the end", "PATH=/bin", settingsOf({}, {}, onLine("/bin", 1))},
      {"the last of two counts", "PATH=/a\nPATH=/b\n", settingsOf({}, {}, onLine("/b", 2))},
      {"an empty value is the default", "PATH=/a\nPATH=\n", FileSettings{}},
      {"an unknown name", "# x\n\nHOME=/root\n", fault("line 3: unknown name 'HOME'")},
      {"a name in another case", "comspec=/bin/sh\n", fault("line 1: unknown name 'comspec'")},
      {"blanks inside the name", "PATH =/bin\n", fault("line 1: unknown name 'PATH '")},
      {"no '='", "PATH /bin\n", fault("line 1: not a NAME=value line")},
      {"no name", "=/bin\n", fault("line 1: not a NAME=value line")},
      {"a NUL byte", std::string("PATH=/bin\0x\n", 12), fault("line 1: a NUL byte")},
      {"a fault after good lines", "PATH=/bin\nexport PATH\n", fault("line 2: not a NAME=value line")},
      // A remark has a line of its own: blanks and '#' after a value are
      // refused, rather than read as part of it.
      {"a remark after the value", "# drive C\nSVMENU_DRIVE_C=/srv/dos/c   # drive C\n",
       fault("line 2: a remark after the value: put remarks on lines of their own")},
      {"a remark after a tab", "PATH=/bin\t#x\n", fault("line 1: a remark after the value: put remarks on lines of their own")},
      {"a remark for no value", "PATH= # none\n",
       fault("line 1: a remark after the value: put remarks on lines of their own")},
      {"a '#' inside the value", "SVMENU_DRIVE_C=/srv/dos/c#1\n", settingsOf(onLine("/srv/dos/c#1", 1), {}, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Parsing does not touch the paths in the text, so /srv/dos/c need not exist for these rows.
    EXPECT_EQ(said(parseSettings(c.text, "/etc/svmenu.conf")), c.expected);
  }
}

// A drive C that is no absolute directory, and an interpreter that is no
// absolute executable file, cannot work: each is a fault of its line.
TEST(SettingsFile, ValuesThatCannotWorkAreFaultsOfTheirLines) {
  testing::TempDirectory temp;
  const std::string drive = (temp / "drive").string();
  const std::string file = (temp / "file").string();
  const std::string program = (temp / "cmd").string();
  ::mkdir(drive.c_str(), 0755);
  // Mode 0644 has no execute bit for anyone, so this file serves both as the interpreter that
  // cannot be run and as the drive that is no directory. The program below differs by its 0755.
  testing::writeFile(file, "x\n", 0644);
  testing::writeFile(program, "#!/bin/sh\n", 0755);
  struct Case {
    const char* title;
    FileSettings settings;
    std::vector<std::string> faults;  // unusableValueText of each
  };
  const Case cases[] = {
      {"a directory and a program", settingsOf(onLine(drive, 1), onLine(program, 2), {}), {}},
      {"a relative drive", settingsOf(onLine("srv/dos/c", 3), {}, {}),
       {"line 3: SVMENU_DRIVE_C=srv/dos/c: a relative path"}},
      {"a drive that is not there", settingsOf(onLine(drive + "/none", 1), {}, {}),
       {"line 1: SVMENU_DRIVE_C=" + drive + "/none: no such directory"}},
      {"a drive that is a file", settingsOf(onLine(file, 1), {}, {}),
       {"line 1: SVMENU_DRIVE_C=" + file + ": not a directory"}},
      {"a drive through a file", settingsOf(onLine(file + "/c", 1), {}, {}),
       {"line 1: SVMENU_DRIVE_C=" + file + "/c: not a directory"}},
      {"a relative interpreter", settingsOf({}, onLine("svcmd", 2), {}), {"line 2: COMSPEC=svcmd: a relative path"}},
      // A remark left on the line is part of the value.
      {"a remark after the path", settingsOf({}, onLine(program + "      (the default)", 1), {}),
       {"line 1: COMSPEC=" + program + "      (the default): no such file"}},
      {"an interpreter that is a directory", settingsOf({}, onLine(drive, 1), {}),
       {"line 1: COMSPEC=" + drive + ": not an executable file"}},
      {"an interpreter that cannot be run", settingsOf({}, onLine(file, 1), {}),
       {"line 1: COMSPEC=" + file + ": not an executable file"}},
      {"an absolute DOS path", settingsOf({}, onLine("C:\\BIN\\CMD", 1), {}), {}},
      {"a DOS path from the root", settingsOf({}, onLine("\\BIN\\CMD", 1), {}), {}},
      {"a relative DOS path", settingsOf({}, onLine("BIN\\CMD", 1), {}), {"line 1: COMSPEC=BIN\\CMD: a relative path"}},
      {"a DOS path from the current directory", settingsOf({}, onLine("C:CMD", 1), {}),
       {"line 1: COMSPEC=C:CMD: a relative path"}},
      {"both, in the order of their lines", settingsOf(onLine("c", 4), onLine("cmd", 2), onLine("bin", 1)),
       {"line 2: COMSPEC=cmd: a relative path", "line 4: SVMENU_DRIVE_C=c: a relative path"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> faults;
    // settingsFaultWhat leaves the file's name out, so the expected strings begin with "line".
    for (const SettingsFault& unusable : unusableValues(c.settings)) faults.push_back(settingsFaultWhat(unusable));
    EXPECT_EQ(faults, c.faults);
  }
}

// The settings file as the package ships it: every setting commented out,
// and each, uncommented as it stands, a NAME=value line whose value is a
// plain path with no remark after it.
TEST(SettingsFile, TheShippedSampleWorksWhenALineIsUncommented) {
  const auto sample = testing::readFile(std::string(SVMENU_SOURCE_DIR) + "/debian/svmenu.conf");
  ASSERT_TRUE(sample.has_value());
  // As shipped, the sample must parse without a fault and set nothing.
  EXPECT_EQ(said(parseSettings(*sample, "svmenu.conf")), Said(FileSettings{}));
  int settings = 0;
  std::size_t start = 0;
  // Goes by line ends, so text after the last '\n' would not be looked at.
  for (std::size_t end; (end = sample->find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = sample->substr(start, end - start);
    for (const std::string_view name : {driveCName, comspecName, pathName}) {
      // Only '#' directly followed by the name and '=' counts as a setting commented out; a remark
      // such as "# PATH=..." is passed over.
      if (!line.starts_with("#" + std::string(name) + "=")) continue;
      ++settings;
      // Dropping the '#' is the only change made. Each line is parsed by itself, so a fault in one
      // cannot hide behind another.
      const SettingsRead read = parseSettings(line.substr(1) + "\n", "svmenu.conf");
      ASSERT_TRUE(std::holds_alternative<FileSettings>(read)) << line;
      const FileSettings& file = std::get<FileSettings>(read);
      const std::optional<Setting>& value =
          name == driveCName ? file.driveC : name == comspecName ? file.comspec : file.path;
      ASSERT_TRUE(value.has_value()) << line;
      EXPECT_TRUE(value->value.starts_with('/')) << line;
      // The parser refuses a '#' after a blank but would take "/bin (the default)" as a value, so
      // blanks and '(' are looked for here as well.
      EXPECT_EQ(value->value.find_first_of(" \t#("), std::string::npos) << line;
    }
  }
  // Without this count the loop would pass on a sample in which no line matched. It also fails
  // when a setting is dropped or listed twice.
  EXPECT_EQ(settings, 3);
}

// The file itself: missing, the defaults; it must be root's, not writable by
// group or others, and a regular file.
TEST(SettingsFile, OwnerModeAndKindOfTheFile) {
  testing::TempDirectory temp;
  const std::string path = (temp / "svmenu.conf").string();
  // Nothing has been written at the path yet, so this is the missing file: no fault, and no
  // settings either.
  EXPECT_EQ(said(readSettingsFile(path)), Said(FileSettings{}));

  testing::writeFile(path, "PATH=/bin\n", 0644);
  // A file written by another user belongs to that user, and chown to root would fail, so the
  // owner's fault is all that can be shown without root.
  if (::geteuid() != 0) {
    EXPECT_EQ(said(readSettingsFile(path)), Said("svmenu: " + path + ": not owned by root"));
    GTEST_SKIP() << "needs root for a file of root's";
  }
  EXPECT_EQ(said(readSettingsFile(path)), Said(settingsOf({}, {}, onLine("/bin", 1, path))));
  // Only the write bits of group and others matter: 0600 keeps others from reading and 0444 has no
  // write bit at all, yet both are accepted.
  for (const mode_t mode : {0600, 0444, 0640}) {
    ::chmod(path.c_str(), mode);
    EXPECT_EQ(said(readSettingsFile(path)), Said(settingsOf({}, {}, onLine("/bin", 1, path)))) << mode;
  }
  // Each mode has at least one of the bits 0020 and 0002: 0664 the group's, 0646 the others', 0666
  // and 0622 both.
  for (const mode_t mode : {0664, 0646, 0666, 0622}) {
    ::chmod(path.c_str(), mode);
    EXPECT_EQ(said(readSettingsFile(path)), Said("svmenu: " + path + ": writable by group or others"))
        << mode;
  }
  ::chmod(path.c_str(), 0644);
  // The mode is back at 0644, so the owner is the only thing wrong; uid 1 stands for any uid but
  // 0.
  ASSERT_EQ(::chown(path.c_str(), 1, 0), 0);
  EXPECT_EQ(said(readSettingsFile(path)), Said("svmenu: " + path + ": not owned by root"));
  ASSERT_EQ(::chown(path.c_str(), 0, 1), 0);  // another group, not writable by it: good
  EXPECT_EQ(said(readSettingsFile(path)), Said(settingsOf({}, {}, onLine("/bin", 1, path))));

  const std::string directory = (temp / "conf.d").string();
  ::mkdir(directory.c_str(), 0755);
  // A directory can be opened for reading, so it is the type test after fstat that refuses it,
  // before its owner or mode is judged.
  EXPECT_EQ(said(readSettingsFile(directory)), Said("svmenu: " + directory + ": not a regular file"));
  testing::writeFile(temp / "bad.conf", "PATH=/bin\nX=1\n", 0644);
  EXPECT_EQ(said(readSettingsFile((temp / "bad.conf").string())),
            Said("svmenu: " + (temp / "bad.conf").string() + ": line 2: unknown name 'X'"));
  // A value that cannot work stops the reading as a malformed line does.
  testing::writeFile(temp / "relative.conf", "# drive C\nSVMENU_DRIVE_C=srv/dos/c\n", 0644);
  // The line number counts the comment above the value. A relative path is refused by its form, so
  // no directory has to be set up.
  EXPECT_EQ(said(readSettingsFile((temp / "relative.conf").string())),
            Said("svmenu: " + (temp / "relative.conf").string() + ": line 2: SVMENU_DRIVE_C=srv/dos/c: a relative path"));
}

// Where each setting comes from: at a login the file, then the defaults, the
// environment never; outside a login the environment, then the file, then
// the defaults.
TEST(MenuSettings, ALoginReadsTheFileAndOthersTheEnvironmentFirst) {
  struct Case {
    const char* title;
    bool login;
    FileSettings file;
    std::vector<std::string> environment;
    MenuSettings expected;
  };
  // Each value with where it came from: the environment, the file's line or
  // the default.
  const auto env = [](std::string value) { return Setting{std::move(value), SettingOrigin::environment}; };
  const auto preset = [](std::string value) { return Setting{std::move(value)}; };
  // Each value carries its source in its path, /env or /file, so a failed row shows which source
  // was taken.
  const std::vector<std::string> everything{"SVMENU_DRIVE_C=/env/c", "COMSPEC=/env/cmd", "PATH=/env/bin"};
  const FileSettings file = settingsOf(onLine("/file/c", 1), onLine("/file/cmd", 2), onLine("/file/bin", 3));
  const Setting fileC = *file.driveC;
  const Setting fileCmd = *file.comspec;
  const Setting fileBin = *file.path;
  // PATH has the default "/usr/bin:/bin" at a login only; outside one it stays unset, as COMSPEC
  // does in both. An empty SVMENU_DRIVE_C in the environment gives way to the file's /file/c,
  // while an empty COMSPEC there is taken as "" and the file's /file/cmd is not used.
  const Case cases[] = {
      {"a login without the file", true, {}, everything, {preset("/"), {}, preset("/usr/bin:/bin")}},
      {"a login with the file", true, file, everything, {fileC, fileCmd, fileBin}},
      {"a login with part of the file", true, settingsOf({}, onLine("/file/cmd", 1), {}), {},
       {preset("/"), onLine("/file/cmd", 1), preset("/usr/bin:/bin")}},
      {"no login, the environment wins", false, file, everything, {env("/env/c"), env("/env/cmd"), env("/env/bin")}},
      {"no login, the file fills in", false, file, {"PATH=/env/bin"}, {fileC, fileCmd, env("/env/bin")}},
      {"no login, an empty drive is no drive", false, file, {"SVMENU_DRIVE_C="}, {fileC, fileCmd, fileBin}},
      {"no login, an empty COMSPEC counts", false, file, {"COMSPEC="}, {fileC, env(""), fileBin}},
      {"no login, the first entry counts", false, {}, {"COMSPEC=/a", "COMSPEC=/b"}, {preset("/"), env("/a"), {}}},
      {"no login, nothing: the defaults", false, {}, {"HOME=/root"}, {preset("/"), {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The environment is handed over as a list, so the rows need no change to the test process's
    // own variables.
    EXPECT_EQ(resolveSettings(c.login, c.file, c.environment), c.expected);
  }
}

}  // namespace
}  // namespace svmenu
