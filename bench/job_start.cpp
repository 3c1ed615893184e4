/*
 * Times how long a job takes to reach its tool, and how fast svcmd copies, each against a plain
 * shell or cp doing the same work. Both measurements build a ToolDrive, a scratch drive with the
 * files and a tool that writes its start time to a stamp file. Job and floor share that one stamp
 * file, so it is cleared before each start and read before the next. Samples of the two sides
 * alternate, so a change in machine load touches both. A failed sample leaves a note and ends the
 * measurement without its medians.
 */
#include "job_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "instruction_count.h"
#include "spawned_process.h"

namespace svmenu::bench {

namespace {

namespace fs = std::filesystem;
using testing::PtySession;
using namespace std::chrono_literals;

constexpr std::size_t setupFileSize = 4 << 10;  // a tool's setup file is small
constexpr std::size_t bigFileSize = 1 << 20;

void writeFile(const fs::path& path, std::size_t size) {
  std::ofstream file(path, std::ios::binary);
  std::string block(4096, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + i % 26);
  // The last block is cut to what remains: 4 KiB takes one block, 1 MiB takes 256.
  for (std::size_t done = 0; done < size; done += block.size())
    file.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// A drive C whose tool directory holds the setup files, a 1 MiB file for the
// copies, and the stamp program as BACKUP.
class ToolDrive {
public:
  ToolDrive() {
    fs::create_directories(tool());
    writeFile(tool() / "FULL.SV", setupFileSize);
    writeFile(tool() / "STARTUP.SV", setupFileSize);
    writeFile(tool() / "BIG.SV", bigFileSize);
    fs::copy_file(EXEC_STAMP_BINARY, tool() / "BACKUP");
    fs::permissions(tool() / "BACKUP", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  fs::path drive() const { return scratch_.path() / "drive"; }
  fs::path tool() const { return drive() / "SAVANTOR"; }
  fs::path stamp() const { return scratch_.path() / "stamp"; }
  std::string stampEntry() const { return "SVBENCH_STAMP=" + stamp().string(); }

  // The moment the tool started, once it has written it.
  std::optional<Clock::time_point> waitForStamp(std::chrono::milliseconds timeout) const {
    // Polling adds nothing to the figure, because the time comes from inside the file. A stamp
    // that is missing or still empty fails the extraction and is tried again until the timeout.
    const auto end = Clock::now() + timeout;
    for (;;) {
      std::ifstream file(stamp());
      long long nanoseconds = 0;
      // The number is used as a Clock time directly, which needs the tool's clock and Clock to
      // count nanoseconds from the same origin.
      if (file >> nanoseconds) return Clock::time_point(std::chrono::nanoseconds(nanoseconds));
      if (Clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(50us);
    }
  }
  // A stamp left from an earlier start would be taken at once for the new one.
  void clearStamp() const { ::unlink(stamp().c_str()); }

private:
  ScratchDirectory scratch_;
};

// The floor: what a shell takes to do the job's two steps.
std::optional<double> shellJobStart(const ToolDrive& drive) {
  drive.clearStamp();
  // Taken before the spawn, so the floor includes starting the shell itself.
  const auto started = Clock::now();
  const pid_t pid = spawnIn(drive.tool().string(), {"sh", "-c", "cp FULL.SV STARTUP.SV && exec ./BACKUP"},
                            {drive.stampEntry()});
  const auto stamp = drive.waitForStamp(5s);
  // waitFor stands first so that the child is waited for even when no stamp came.
  if (waitFor(pid) != 0 || !stamp) return std::nullopt;
  return milliseconds(*stamp - started);
}

}  // namespace

std::optional<std::string> svcmdBeside(const std::string& program) {
  // "/opt/bin/svmenu" gives "/opt/bin/svcmd"; a bare name has an empty parent and looks in the
  // working directory.
  const fs::path svcmd = fs::path(program).parent_path() / "svcmd";
  if (::access(svcmd.c_str(), X_OK) != 0) return std::nullopt;
  return svcmd.string();
}

void measureJobStart(const std::string& program, const std::string& svcmd, const Settings& settings,
                     Figures& figures) {
  // Declared before the session, so the drive is removed only after the session is gone.
  const ToolDrive drive;
  testing::PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", drive.drive().string()},
                         {"COMSPEC", svcmd},
                         {"SVBENCH_STAMP", drive.stamp().string()}};
  auto session = PtySession::start({program}, options);
  if (!session->waitForText(promptRow, prompt) || !session->waitUntilQuiet(settings.quiet, 2s)) {
    figures.note("job start: the menu never waited at its prompt");
    return;
  }
  std::vector<double> jobs;
  std::vector<double> floors;
  for (int sample = 0; sample < settings.samples; ++sample) {
    drive.clearStamp();
    // Read before the key is sent, so that both bells of this job count as new: from 4, the wait
    // below ends at 6.
    const int bells = session->bells();
    const auto sent = Clock::now();
    session->send("1");
    const auto stamp = drive.waitForStamp(5s);
    if (!stamp) {
      figures.note("job start: \"1\" never started the tool");
      return;
    }
    jobs.push_back(milliseconds(*stamp - sent));
    // Waiting for the menu to rest keeps its redrawing out of the floor and out of the next job's
    // time.
    const bool back = session->waitUntil(menuBackAfterJob(bells), 5s);
    if (!back || !session->waitUntilQuiet(settings.quiet, 2s)) {
      figures.note("job start: the menu did not come back after the job");
      return;
    }
    const auto floor = shellJobStart(drive);
    if (!floor) {
      figures.note("job start: the shell's copy and exec failed");
      return;
    }
    floors.push_back(*floor);
  }
  session->send("5");
  session->waitForExit();
  figures[Figure::jobStart] = median(jobs);
  figures[Figure::jobStartFloor] = median(floors);
  // Medians of 6 ms and 4 ms give 1.5. At least one sample is required, since an empty list has no
  // median to dereference.
  figures[Figure::jobStartRatio] = *median(jobs) / *median(floors);
}

void measureSetupCopy(const std::string& svcmd, const Settings& settings, Figures& figures) {
  const ToolDrive drive;
  const std::string tool = drive.tool().string();
  // Without valgrind the figure just stays unset; a note is made only when valgrind exists and the
  // run gave no count.
  if (const auto count = instructionsOf({svcmd, "/C", "COPY FULL.SV STARTUP.SV"}, tool))
    figures[Figure::svcmdInstructions] = *count / 1e6;
  else if (!valgrindPath().empty())
    figures.note("svcmd under callgrind did not end with status 0");

  std::vector<double> copies;
  std::vector<double> floors;
  for (int sample = 0; sample < settings.samples; ++sample) {
    auto started = Clock::now();
    if (waitFor(spawnIn(tool, {svcmd, "/C", "COPY BIG.SV STARTUP.SV"})) != 0) {
      figures.note("svcmd's COPY of 1 MiB failed");
      return;
    }
    copies.push_back(milliseconds(Clock::now() - started));

    started = Clock::now();
    if (waitFor(spawnIn(tool, {"cp", "BIG.SV", "STARTUP.SV"})) != 0) {
      figures.note("cp of 1 MiB failed");
      return;
    }
    // Opened without O_TRUNC, so cp's data stays in place to be synced. The clock started before
    // cp and stops after the fsync, so the floor holds both.
    const int fd = ::open((drive.tool() / "STARTUP.SV").c_str(), O_WRONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) {
      figures.note("cannot fsync cp's copy");
      return;
    }
    floors.push_back(milliseconds(Clock::now() - started));
  }
  // A ratio of speeds, so the floor is on top: 8 ms for cp and fsync against 4 ms for svcmd gives
  // 2, twice as fast.
  figures[Figure::copyRatio] = *median(floors) / *median(copies);
}

}  // namespace svmenu::bench
