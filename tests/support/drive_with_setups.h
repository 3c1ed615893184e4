#pragma once
// A drive C of the test's own, in a temporary directory, whose tool directory
// SAVANTOR holds a setup file X.SV reading "MODE=X" for each setup named:
// what the real svcmd copies to STARTUP.SV. The drives of the menu's
// end-to-end tests build their tools on it.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/host_fixture.h"

namespace svmenu::testing {

class DriveWithSetups {
public:
  explicit DriveWithSetups(std::initializer_list<const char*> setups = {"FULL", "DAILY", "INCR", "RESTORE"}) {
    for (const char* setup : setups)
      writeFile(tools() / (std::string(setup) + ".SV"), std::string("MODE=") + setup + "\n");
  }

  std::filesystem::path drive() const { return temp_.path() / "drive"; }
  std::filesystem::path tools() const { return drive() / "SAVANTOR"; }

protected:
  // Beside the drive, for what a test keeps out of drive C.
  std::filesystem::path beside(const std::string& name) const { return temp_.path() / name; }

private:
  TempDirectory temp_;
};

}  // namespace svmenu::testing
