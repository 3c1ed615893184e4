#include "menu/launch_job.h"

#include "menu/job_steps.h"

namespace svmenu {

namespace {

// The PC menu picked a choice's commands with a chain of tests, on 1, then
// 2, then 4, that fell through to the incremental backup's; so a choice that
// names no job (the end entry's, 0, any stray value) still gets that row, and
// never a fault.
constexpr std::int16_t fallbackJob = 3;
static_assert(!menuEntryTable[fallbackJob - 1].toolCommand.empty(), "the fallback row runs a job");

// A line of its own under whatever is on the screen (a child's output, or
// the cleared screen with the cursor on row 12), the bells, then one key,
// and nothing of what came with it.
void showLineUntilKey(Console& console, std::string_view line, int bells = 0) {
  if (console.cursorColumn() != 1) console.writeLine("");
  console.writeLine(line);
  for (int i = 0; i < bells; ++i) console.beep();
  console.waitKey();
  console.discardPendingKeys();
}

// The menu's side of the job's steps: the commands run on the menu's own
// console, the copy's report from row 12 where the cycle left the cursor, in
// the colours of the cleared screen; the screen is cleared before the tool.
class MenuJobStarter final : public JobStarter {
public:
  explicit MenuJobStarter(Console& console) : console_(console) {}
  Console& console() override { return console_; }
  void beforeTool() override { console_.clearScreen(); }

private:
  Console& console_;
};

}  // namespace

const MenuEntry& jobRow(std::int16_t choice) {
  for (const MenuEntry& entry : menuEntryTable) {
    if (entry.number == choice && !entry.toolCommand.empty()) return entry;
  }
  return menuEntryTable[fallbackJob - 1];
}

std::string_view unsafeToolFileLine(const UnsafeToolFile& file) {
  return file.changer == UnsafeToolFile::Changer::thisAccount ? changeableFilesLine : openFilesLine;
}

std::string toolFailedLine(int status) { return "The tool ended with status " + std::to_string(status) + "."; }

bool launchJobFromMenu(Console& console, DosHost& host, std::int16_t choice, JobLog& log) {
  MenuJobStarter starter(console);
  const JobOutcome outcome = runJobForStarter(host, jobRow(choice), log, starter);
  switch (outcome.kind) {
    case JobOutcome::Kind::lockTaken:
      showLineUntilKey(console, lockTakenLine);
      return false;
    case JobOutcome::Kind::unsafeToolFile:
      showLineUntilKey(console, unsafeToolFileLine(outcome.refused));
      return false;
    case JobOutcome::Kind::setupCopyFailed: {
      // Keys typed ahead were for the tool, which does not run: none of them
      // may hide the report before it has been seen.
      console.keepChildOutput();
      console.discardPendingKeys();
      showLineUntilKey(console, copyWasStopped(outcome.status) ? copyStoppedLine : setupFailedLine);
      return false;
    }
    case JobOutcome::Kind::toolEnded:
      break;
  }
  console.discardPendingKeys();
  if (outcome.status == 0) {
    console.clearScreen();
    console.beep();
    console.beep();
    return true;
  }
  // A tool that failed: its messages stay, and the bells call the operator
  // back to read them.
  console.keepChildOutput();
  showLineUntilKey(console, toolFailedLine(outcome.status), 2);
  return true;
}

bool launchJobFromMenu(Console& console, DosHost& host, std::int16_t choice) {
  NoSystemLog none;
  JobLog log(none);
  return launchJobFromMenu(console, host, choice, log);
}

JobLauncher jobLauncher(DosHost& host, JobLog& log) {
  return [&host, &log](Console& console, std::int16_t choice) { return launchJobFromMenu(console, host, choice, log); };
}

JobLauncher jobLauncher(DosHost& host) {
  return [&host](Console& console, std::int16_t choice) { return launchJobFromMenu(console, host, choice); };
}

}  // namespace svmenu
