// STAND-IN until the DOS services reach the host through DosHost: the two
// free functions the menu's launchJob calls today (dos/change_directory.h,
// dos/run_command.h), carried out by the Windows host. This file goes when
// launchJob is given its DosHost.
#include "dos/change_directory.h"
#include "dos/run_command.h"
#include "windows/windows_dos_host.h"

namespace svmenu {

void changeDirectory(std::string_view dosPath) { WindowsDosHost().changeDirectory(dosPath); }

void runCommand(Console& console, std::string_view command) { WindowsDosHost().runCommand(console, command); }

}  // namespace svmenu
