#pragma once
// Where the menu's three settings come from: the drive C directory
// (SVMENU_DRIVE_C), the command interpreter (COMSPEC) and the tool's search
// path (PATH).
//
// At a login they are the administrator's: /etc/svmenu.conf, then the
// defaults; the environment, which belongs to the account (sshd reads
// ~/.pam_environment, say), is not read for them. Outside a login an
// environment entry wins, then the file's, then the default, so an
// administrator can set drive C once for every user.
//
// Once settled, the process environment says what was decided, and the code
// that reads it (drive_mapping.h, command_interpreter.h, the svcmd of a job)
// reads the settled values: at a login the environment is replaced by the
// job's own (job_environment.h), outside a login the file's values fill in
// the names the environment lacks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/login/settings_file.h"

namespace svmenu {

inline constexpr std::string_view loginSearchPath = "/usr/bin:/bin";

struct MenuSettings {
  bool login = false;
  std::string driveC;                  // never empty
  std::optional<std::string> comspec;  // none: the svcmd beside svmenu
  std::optional<std::string> path;     // none: no PATH (outside a login only)
  bool operator==(const MenuSettings&) const = default;
};

// The first entry of each of the three names in `environment` (NAME=VALUE
// entries, as environ holds them) counts; SVMENU_DRIVE_C counts only when
// it is not empty, as drive_mapping.h reads it.
MenuSettings resolveSettings(bool login, const FileSettings& file, const std::vector<std::string>& environment);

// Reads /etc/svmenu.conf, resolves the settings and makes the process
// environment say them (see above). A fault of the file is returned, and
// nothing is changed.
std::optional<SettingsFault> settleSettings(bool login);

}  // namespace svmenu
