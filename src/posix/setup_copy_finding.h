#pragma once
// What a failed setup copy's two files look like right after it, on a POSIX
// host: the menu looks (it opens and writes nothing), so that the job log
// can say why the copy could not work, in the host's words. The names are
// matched as svcmd's COPY matches them (directory_lookup.h), and the rules
// are COPY's: the source a regular file that can be read; the target, when
// it is there, a regular file that can be written (a link or a directory is
// not replaced), and when it is not, a directory that takes a new file.
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_host.h"

namespace svmenu {

// The first of the two files that could not serve, in `directory`; nothing
// when both look fit (the copy failed for another reason: a full disk, say).
std::optional<SetupCopyFinding> findSetupCopyFault(const std::string& directory, std::string_view source,
                                                   std::string_view target);

}  // namespace svmenu
