#pragma once
// The DOS services on a POSIX host: drive C is a host directory
// (drive_mapping.h), and the command interpreter is started as a child
// process (run_command.h).
#include "dos/dos_host.h"

namespace svmenu {

class PosixDosHost final : public DosHost {
public:
  void changeDirectory(std::string_view dosPath) override;
  int runCommand(Console& console, std::string_view command) override;
};

}  // namespace svmenu
