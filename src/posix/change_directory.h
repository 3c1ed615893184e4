#pragma once
#include <string>
#include <string_view>

#include "posix/menu_settings.h"

namespace svmenu {

// Makes the host directory that a DOS path maps to (drive_mapping.h, with
// drive C at `driveC`) the process's current directory. A POSIX host has one current directory, so it
// stands for the current directory of drive C and is where every command then
// runs. Nothing changes it back.
//
// Throws FatalError "Path not found" for a missing directory, a path through a
// non-directory or a drive that is not mapped, and "Path/File access error"
// when the host refuses access. Its host detail names the host path looked
// for, where drive C came from, and the host's reason:
// "C:\SAVANTOR is /srv/dos/c/SAVANTOR (drive C: from SVMENU_DRIVE_C in
// /etc/svmenu.conf line 3): No such file or directory".
// Returns the host path it changed into.
std::string changeDirectory(const Setting& driveC, std::string_view dosPath);

}  // namespace svmenu
