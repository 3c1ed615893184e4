#pragma once
// What a job costs before its tool runs, measured against what a shell would
// need for the same: the setup copy and the tool's start.
#include <optional>
#include <string>

#include "figures.h"

namespace svmenu::bench {

// The svcmd that stands in the same directory as `program`, as svmenu finds
// it when COMSPEC is unset; nullopt where there is none.
std::optional<std::string> svcmdBeside(const std::string& program);

// `samples` jobs of entry 1 in one run of `program`, with `svcmd` as the
// command interpreter and the stamp program as the tool, each followed by
// the floor, sh -c 'cp FULL.SV STARTUP.SV && exec ./BACKUP' in the same
// directory: jobStart, jobStartFloor and their ratio.
void measureJobStart(const std::string& program, const std::string& svcmd, const Settings& settings,
                     Figures& figures);

// svcmd's instructions for the job's setup copy (svcmdInstructions), and
// `samples` copies of 1 MiB by svcmd's COPY, each beside cp and an fsync of
// what it wrote (copyRatio: how many times as fast as that svcmd is).
void measureSetupCopy(const std::string& svcmd, const Settings& settings, Figures& figures);

}  // namespace svmenu::bench
