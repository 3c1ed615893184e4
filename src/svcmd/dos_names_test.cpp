/*
 * Checks the case comparison on plain strings, and the lookup against real files in scratch
 * directories. Each lookup test creates its entries, calls findEntry and compares the returned
 * spelling, not just whether something was found. The missing directory needs no setup.
 */
#include "svcmd/dos_names.h"

#include <gtest/gtest.h>

#include "svcmd/scratch_directory.h"

namespace svmenu::svcmd {
namespace {

TEST(DosNames, EqualIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(equalsIgnoringCase("STARTUP.SV", "startup.sv"));
  EXPECT_TRUE(equalsIgnoringCase("", ""));
  EXPECT_FALSE(equalsIgnoringCase("STARTUP.SV", "STARTUP.SV "));
  EXPECT_FALSE(equalsIgnoringCase("A", "B"));
  // These bytes also differ by 32, like an ASCII letter pair.
  EXPECT_FALSE(equalsIgnoringCase("\xC9", "\xE9"));  // no case outside ASCII
  EXPECT_FALSE(equalsIgnoringCase("[", "{"));       // 0x5B and 0x7B differ by 32 but are no letters
}

struct EntryCase {
  std::vector<std::string> entries;
  std::string name;
  // Spelling expected back from the directory; nullopt means no match.
  std::optional<std::string> found;
};

TEST(DosNames, ExactNameFirstElseTheOneCaseBlindMatch) {
  const std::vector<EntryCase> cases = {
      {{"SAVANTOR"}, "SAVANTOR", "SAVANTOR"},
      {{"savantor"}, "SAVANTOR", "savantor"},
      {{"SaVaNtOr", "other"}, "savantor", "SaVaNtOr"},
      {{"SAVANTOR", "savantor"}, "savantor", "savantor"},
      {{"SAVANTOR", "savantor"}, "SAVANTOR", "SAVANTOR"},
      {{"SAVANTOR", "savantor"}, "Savantor", std::nullopt},  // two candidates: no match
      {{"SAVANTOR"}, "SAVANTOR2", std::nullopt},
      {{}, "X", std::nullopt},
      {{"X"}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case, or SAVANTOR from the first would turn the second into an
    // exact match.
    testing::ScratchDirectory scratch;
    for (const auto& entry : c.entries) testing::writeFile(scratch / entry, entry);
    EXPECT_EQ(findEntry(scratch.path().string(), c.name), c.found) << "name: " << c.name;
  }
}

TEST(DosNames, EntriesTheFilterRejectsDoNotCount) {
  testing::ScratchDirectory scratch;
  testing::writeFile(scratch / "TOOL", "data");
  testing::writeFile(scratch / "tool", "program");
  const auto isProgram = [](const std::string& path) { return testing::readFile(path) == "program"; };
  // The exact TOOL holds "data" and is rejected, so the scan goes on to tool.
  EXPECT_EQ(findEntry(scratch.path().string(), "TOOL", isProgram), "tool");
  // Both entries match ignoring case, but only one passes the filter, so the count stays 1.
  EXPECT_EQ(findEntry(scratch.path().string(), "Tool", isProgram), "tool");
  const auto nothing = [](const std::string&) { return false; };
  EXPECT_EQ(findEntry(scratch.path().string(), "TOOL", nothing), std::nullopt);
}

TEST(DosNames, AMissingDirectoryHoldsNothing) {
  EXPECT_EQ(findEntry("/nonexistent/svcmd-test", "X"), std::nullopt);
}

}  // namespace
}  // namespace svmenu::svcmd
