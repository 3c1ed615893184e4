#pragma once
// Where the menu's three settings (posix/menu_settings.h) come from.
//
// At a login they are the administrator's: /etc/svmenu.conf, then the
// defaults; the environment, which belongs to the account (sshd reads
// ~/.pam_environment, say), is not read for them. Outside a login an
// environment entry wins, then the file's, then the default, so an
// administrator can set drive C once for every user.
//
// They are settled once, at the start, from the environment the menu was
// started with; that environment itself is left as it is (the menu's own
// terminal type and locale are read from it), and what every job gets is
// built from the settled values (job_environment.h).
#include <string>
#include <string_view>
#include <vector>

#include "posix/login/settings_file.h"
#include "posix/menu_settings.h"

namespace svmenu {

// PATH at a login when the file names none.
inline constexpr std::string_view loginSearchPath = "/usr/bin:/bin";

// The first entry of each of the three names in `environment` (NAME=VALUE
// entries, as environ holds them) counts; SVMENU_DRIVE_C counts only when
// it is not empty. The defaults: drive C "/", the bundled interpreter (no
// COMSPEC), and at a login loginSearchPath (elsewhere no PATH).
MenuSettings resolveSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment);

// The settings resolved as above, with a relative drive C made absolute
// against the current directory (so this comes before anything changes it).
MenuSettings anchoredSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment);

struct SettledSettings {
  MenuSettings settings;
  // What every job's commands get as their environment.
  std::vector<std::string> jobEnvironment;
};

// The anchored settings, and the jobs' environment: at a login built afresh
// (jobEnvironment, its COMSPEC the svcmd beside `ownPath` where the settings
// name none), elsewhere `environment` with the settled values filled in
// (inheritedJobEnvironment). `ownPath` is the program's own path, read once
// at its start (posix/own_executable_path.h).
SettledSettings settleSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment,
                               const std::string& ownPath);

}  // namespace svmenu
