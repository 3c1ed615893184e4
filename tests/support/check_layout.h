#pragma once
// The set-up that svmenu --check's tests look at, and the check run as an
// administrator runs it: the programs copied where the tests' account can
// run them, the administrator's layout of drive C and the tool directory in
// a scratch folder, and the program run as root or as that account
// (private_etc.h's loginAccountName, whose group stands for the operators').
// Root only.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/host_fixture.h"

namespace svmenu::testing {

// The programs, copied out of the build tree where the account can run them;
// the account's login shell names this svmenu.
struct Programs {
  TempDirectory temp;
  std::filesystem::path bin = temp.path() / "bin";
  std::filesystem::path svmenu;

  Programs();
};

// The administrator's layout in a scratch folder any account may search:
// the programs in bin/, drive C in drive/ with the tool directory SAVANTOR,
// everything root's; the tool directory root:operators 0750 (the account's
// own group stands for the operators'), the files 0644, the commands 0755,
// and STARTUP.SV 0664 in that group.
struct Layout {
  const Programs& programs;
  TempDirectory temp;
  std::filesystem::path bin = programs.bin;
  std::filesystem::path drive = temp.path() / "drive";
  std::filesystem::path tools = drive / "SAVANTOR";
  std::filesystem::path svmenu = programs.svmenu;

  explicit Layout(const Programs& installed);

  // /etc/svmenu.conf for it: drive C on line 2.
  std::string settings() const;
};

struct CheckRun {
  int status = -1;
  std::string out;
  std::string err;

  // The lines of standard output that begin with `prefix`.
  std::vector<std::string> lines(std::string_view prefix) const;
};

// Runs `argv` to its end with standard input /dev/null, as root or, with
// `asAccount`, with the account's uid, gid and groups.
CheckRun runProgram(const std::vector<std::string>& argv, bool asAccount);

// Both ways an administrator runs it: as root for the account, and as the
// account itself, whose login shell is the svmenu under test.
std::vector<std::pair<std::string, CheckRun>> bothWays(const Layout& layout);

}  // namespace svmenu::testing
