// DOS names looked up in host directories: the exact name first, else the one
// entry equal to it ignoring ASCII case.
#include "posix/directory_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/host_fixture.h"
#include "support/logging_interpreter.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::TempDirectory;
using testing::writeFile;

constexpr UnreachableExactName eitherWay[] = {UnreachableExactName::endsLookup, UnreachableExactName::isPassedOver};

std::optional<std::string> foundName(const EntryLookup& lookup) {
  if (lookup.status != LookupStatus::found) return std::nullopt;
  return lookup.name;
}

TEST(DosNames, EqualIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(equalIgnoringAsciiCase("STARTUP.SV", "startup.sv"));
  EXPECT_TRUE(equalIgnoringAsciiCase("", ""));
  EXPECT_FALSE(equalIgnoringAsciiCase("STARTUP.SV", "STARTUP.SV "));
  EXPECT_FALSE(equalIgnoringAsciiCase("A", "B"));
  EXPECT_FALSE(equalIgnoringAsciiCase("\xC9", "\xE9"));  // no case outside ASCII
  EXPECT_FALSE(equalIgnoringAsciiCase("[", "{"));       // 0x5B and 0x7B differ by 32 but are no letters
}

TEST(DosNames, AnEntryPathJoinsWithOneSeparator) {
  EXPECT_EQ(entryPath("/drive/SAVANTOR", "FILE.TXT"), "/drive/SAVANTOR/FILE.TXT");
  EXPECT_EQ(entryPath("/", "SAVANTOR"), "/SAVANTOR");
  EXPECT_EQ(entryPath("bin/", "TOOL"), "bin/TOOL");
  EXPECT_EQ(entryPath("", "TOOL"), "TOOL");
}

struct EntryCase {
  std::vector<std::string> entries;  // files laid out in the directory
  std::string name;
  std::optional<std::string> found;
  LookupStatus status = LookupStatus::notFound;  // when nothing is found
};

// In a directory that may be searched and read, an unreachable exact name
// never arises, so both ways of taking one give the same answers.
TEST(DosNames, ExactNameFirstElseTheOneCaseBlindMatch) {
  const std::vector<EntryCase> cases = {
      {{"SAVANTOR"}, "SAVANTOR", "SAVANTOR"},
      {{"savantor"}, "SAVANTOR", "savantor"},
      {{"SaVaNtOr", "other"}, "savantor", "SaVaNtOr"},
      {{"SAVANTOR", "savantor"}, "savantor", "savantor"},
      {{"SAVANTOR", "savantor"}, "SAVANTOR", "SAVANTOR"},
      {{"SAVANTOR", "savantor"}, "Savantor", std::nullopt, LookupStatus::ambiguous},  // two candidates: no match
      {{"SAVANTOR"}, "SAVANTOR2", std::nullopt},
      {{}, "X", std::nullopt},
      {{"X"}, "", std::nullopt},
      // One path component only: no directory itself, no path, no NUL.
      {{"X"}, ".", std::nullopt},
      {{"X"}, "..", std::nullopt},
      {{"SUB/FILE"}, "SUB/FILE", std::nullopt},
      {{"SUB/FILE"}, "sub/file", std::nullopt},
      {{"X"}, "X\0Y"s, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDirectory temp;
    for (const auto& entry : c.entries) writeFile(temp / entry, entry);
    for (const UnreachableExactName unreachable : eitherWay) {
      SCOPED_TRACE("name: " + c.name + ", way " + std::to_string(static_cast<int>(unreachable)));
      const EntryLookup lookup = lookUpEntry(temp.path().string(), c.name, {}, unreachable);
      EXPECT_EQ(foundName(lookup), c.found);
      if (!c.found) {
        EXPECT_EQ(lookup.status, c.status);
      }
    }
  }
}

TEST(DosNames, ADanglingLinkIsTheEntryItsNameMeans) {
  TempDirectory temp;
  fs::create_symlink("missing", temp / "LINK");
  EXPECT_EQ(foundName(lookUpEntry(temp.path().string(), "LINK")), "LINK");
  EXPECT_EQ(foundName(lookUpEntry(temp.path().string(), "link")), "LINK");
}

TEST(DosNames, EntriesTheFilterRejectsDoNotCount) {
  TempDirectory temp;
  writeFile(temp / "TOOL", "data");
  writeFile(temp / "tool", "program");
  const std::string directory = temp.path().string();
  const EntryFilter isProgram = [](const std::string& path) { return testing::readFile(path) == "program"; };
  EXPECT_EQ(foundName(lookUpEntry(directory, "TOOL", isProgram)), "tool");
  EXPECT_EQ(foundName(lookUpEntry(directory, "Tool", isProgram)), "tool");
  const EntryFilter nothing = [](const std::string&) { return false; };
  EXPECT_EQ(lookUpEntry(directory, "TOOL", nothing).status, LookupStatus::notFound);
}

TEST(DosNames, AMissingDirectoryHoldsNothing) {
  TempDirectory temp;
  for (const UnreachableExactName unreachable : eitherWay) {
    EXPECT_EQ(lookUpEntry((temp / "missing").string(), "X", {}, unreachable).status,
              LookupStatus::notFound);
  }
}

struct LockedCase {
  const char* directory;
  const char* name;
  UnreachableExactName unreachable;
  LookupStatus status;
  const char* found;  // the name found, with status found
};

// The same bits for owner and others, so that they hold for whoever runs the
// test (runUnprivileged leaves root only when it is root).
TEST(DosNames, DirectoriesThatMayNotBeSearchedOrRead) {
  TempDirectory temp;
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  for (const char* directory : {"Locked", "Hidden", "Listed"}) writeFile(temp / directory / "Inner", "x");
  fs::permissions(temp / "Locked", fs::perms::none);
  fs::permissions(temp / "Hidden", fs::perms::owner_exec | fs::perms::others_exec);  // searched, not read
  fs::permissions(temp / "Listed", fs::perms::owner_read | fs::perms::others_read);  // read, not searched

  using enum UnreachableExactName;
  const LockedCase cases[] = {
      {"Locked", "Inner", endsLookup, LookupStatus::accessDenied, nullptr},
      {"Locked", "INNER", endsLookup, LookupStatus::accessDenied, nullptr},
      {"Locked", "Inner", isPassedOver, LookupStatus::accessDenied, nullptr},
      {"Locked", "INNER", isPassedOver, LookupStatus::accessDenied, nullptr},
      // Only an exact name can be found where the names cannot be listed.
      {"Hidden", "Inner", endsLookup, LookupStatus::found, "Inner"},
      {"Hidden", "INNER", endsLookup, LookupStatus::accessDenied, nullptr},
      {"Hidden", "Inner", isPassedOver, LookupStatus::found, "Inner"},
      {"Hidden", "INNER", isPassedOver, LookupStatus::accessDenied, nullptr},
      // Names that are listed but cannot be reached.
      {"Listed", "Inner", endsLookup, LookupStatus::accessDenied, nullptr},
      {"Listed", "INNER", endsLookup, LookupStatus::accessDenied, nullptr},
      {"Listed", "Inner", isPassedOver, LookupStatus::notFound, nullptr},
      {"Listed", "INNER", isPassedOver, LookupStatus::found, "Inner"},
  };
  for (const LockedCase& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + ", " + c.name + ", way " + std::to_string(static_cast<int>(c.unreachable)));
    const std::string directory = (temp / c.directory).string();
    const int failed = testing::runUnprivileged([&] {
      const EntryLookup lookup = lookUpEntry(directory, c.name, {}, c.unreachable);
      if (lookup.status != c.status) return 1;
      if (c.found != nullptr && lookup.name != c.found) return 2;
      return 0;
    });
    EXPECT_EQ(failed, 0);
  }
}

}  // namespace
}  // namespace svmenu
