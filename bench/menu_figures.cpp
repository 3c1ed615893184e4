#include "menu_figures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "bench_support.h"
#include "instruction_count.h"
#include "process_probe.h"

namespace svmenu::bench {

namespace {

using testing::PtySession;
using namespace std::chrono_literals;

// Where the menu leaves the cursor while it waits for a key.
constexpr Position promptCursor{promptRow, 56};
// How long to wait for a program to stop sending: one that repaints while it
// polls never does.
constexpr auto quietTimeout = 1000ms;

// An empty directory as drive C, so that a key wrongly taken as a choice
// finds no tool directory instead of anything real.
using EmptyDrive = ScratchDirectory;

// Starts the program and waits for its prompt and for its output to stop.
// Sets `quiet` false for a program that never stops sending.
std::unique_ptr<PtySession> startAtPrompt(const std::string& program, const EmptyDrive& drive,
                                          const Settings& settings, Figures& figures, bool& quiet,
                                          const std::string& term = "xterm-256color") {
  testing::PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", drive.path().string()}, {"COMSPEC", "/bin/false"}, {"TERM", term}};
  options.outputLimit = 4 << 20;  // the busy variant may repaint without end
  auto session = PtySession::start({program}, options);
  if (!session->waitForText(promptRow, prompt)) {
    figures.note("the prompt never appeared on row 22");
    return nullptr;
  }
  quiet = session->waitUntilQuiet(settings.quiet, quietTimeout);
  if (!quiet) figures.note("it sends without pause at the prompt: replies not measured");
  return session;
}

bool atPrompt(const PtySession& session, int bellsBefore) {
  return session.running() && session.bells() == bellsBefore &&
         session.rowText(promptRow).find(prompt) != std::string::npos;
}

struct Reply {
  std::optional<std::size_t> bytes;  // nullopt when the output did not go quiet
  std::optional<long long> writes;
  bool rejected = false;
};

struct Frame {
  Clock::duration time;
  std::size_t bytes;
  std::size_t chunks;
  std::size_t penChanges;
};

// The SGR sequences (CSI ... m) among the bytes.
std::size_t penChangesIn(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == 'm') ++count;
  }
  return count;
}

// The first full frame of a program that went quiet: everything it sent
// up to then, if the prompt shows on row 22 with the cursor after its marker.
std::optional<Frame> quietFrame(const PtySession& session) {
  const auto chunks = session.chunksSince({});
  bool complete = false;
  session.inspect([&complete](const testing::EmulatedTerminal& terminal) {
    complete = terminal.cursor() == promptCursor && testing::rowShows(promptRow, prompt)(terminal);
  });
  if (!complete || chunks.empty()) return std::nullopt;
  return Frame{chunks.back().at - session.startedAt(), session.outputSize(), chunks.size(),
               penChangesIn(session.output())};
}

// The first frame of a program that repaints without pause: replayed byte by
// byte into a fresh emulator, it ends with the byte after which the prompt
// shows on row 22 and the cursor stands after its marker (its next frame
// follows in the same read, so the end of a read is no boundary). The time is
// that of the read that brought the byte.
std::optional<Frame> floodedFrame(const PtySession& session) {
  constexpr std::size_t searched = 1 << 18;
  const std::string output = session.output();
  const auto chunks = session.chunksSince({});
  testing::EmulatedTerminal replay;
  const auto promptShown = testing::rowShows(promptRow, prompt);
  std::size_t chunk = 0;
  for (std::size_t end = 1; end <= std::min(output.size(), searched); ++end) {
    replay.feed(std::string_view(output).substr(end - 1, 1));
    replay.takeReplies();
    while (chunk < chunks.size() && chunks[chunk].offset + chunks[chunk].size < end) ++chunk;
    if (chunk < chunks.size() && replay.cursor() == promptCursor && promptShown(replay))
      return Frame{chunks[chunk].at - session.startedAt(), end, chunk + 1,
                   penChangesIn(std::string_view(output).substr(0, end))};
  }
  return std::nullopt;
}

// Sends a key the prompt must reject and collects what comes back.
Reply replyTo(PtySession& session, std::string_view key, const Settings& settings) {
  const int bells = session.bells();
  const auto before = syscallCounts(session.pid());
  const auto mark = session.mark();
  session.send(key);
  std::this_thread::sleep_for(settings.settle);
  const bool quiet = session.waitUntilQuiet(settings.quiet, quietTimeout);
  const auto after = syscallCounts(session.pid());
  Reply reply;
  if (quiet) {
    reply.bytes = session.outputSize() - mark.bytes;
    if (before && after) reply.writes = after->writes - before->writes;
  }
  reply.rejected = atPrompt(session, bells);
  return reply;
}

// The time from a lone Esc until the program has read it, dealt with it and
// sleeps waiting for the next key with no timeout; nullopt if that never
// happens (a program that spins, or one that wakes on a timer).
std::optional<Clock::duration> loneEscReady(PtySession& session, Figures& figures) {
  const pid_t pid = session.pid();
  const auto before = syscallCounts(pid);
  if (!before || !waitingWithoutTimeout(pid)) {
    figures.note("cannot read /proc/<pid>/io or /proc/<pid>/syscall: no Esc figure");
    return std::nullopt;
  }
  const auto sent = Clock::now();
  session.send("\x1b");
  const auto deadline = sent + 2500ms;
  while (Clock::now() < deadline) {
    const auto counts = syscallCounts(pid);
    if (counts && counts->reads > before->reads && waitingWithoutTimeout(pid).value_or(false))
      return Clock::now() - sent;
    std::this_thread::sleep_for(50us);
  }
  return std::nullopt;
}

// Returns whether the program went quiet at its prompt.
bool mainRun(const std::string& program, const EmptyDrive& drive, const Settings& settings, Figures& figures) {
  bool quiet = false;
  auto session = startAtPrompt(program, drive, settings, figures, quiet);
  if (!session) return false;
  const pid_t pid = session->pid();

  if (const auto frame = quiet ? quietFrame(*session) : floodedFrame(*session)) {
    figures[Figure::frameTime] = milliseconds(frame->time);
    figures[Figure::frameBytes] = static_cast<double>(frame->bytes);
    figures[Figure::frameSgr] = static_cast<double>(frame->penChanges);
    figures[Figure::frameReads] = static_cast<double>(frame->chunks);
    if (const auto counts = syscallCounts(pid); counts && quiet)
      figures[Figure::frameWrites] = static_cast<double>(counts->writes);
  } else {
    figures.note("no frame ended with the prompt on row 22 and the cursor after it");
  }

  if (quiet) {
    const Reply x = replyTo(*session, "x", settings);
    if (x.bytes) figures[Figure::replyX] = static_cast<double>(*x.bytes);
    if (x.writes) figures[Figure::replyWrites] = static_cast<double>(*x.writes);
    if (!x.rejected) {
      figures.note("'x' was not rejected");
      return quiet;
    }
  }

  const auto cpuBefore = processorTime(pid);
  std::this_thread::sleep_for(settings.idle);
  const auto cpuAfter = processorTime(pid);
  if (cpuBefore && cpuAfter)
    figures[Figure::idleCpu] = std::chrono::duration<double>(*cpuAfter - *cpuBefore).count() *
                               (5000.0 / static_cast<double>(settings.idle.count()));

  const auto ready = loneEscReady(*session, figures);
  if (ready) {
    figures[Figure::escReady] = milliseconds(*ready);
  } else {
    figures.note("after a lone Esc it never slept without a timeout");
    session->waitUntilQuiet(settings.quiet, quietTimeout);
  }

  // The last look at the program's memory while it still runs.
  const auto peak = peakResidentKiB(pid);
  auto sent = Clock::now();
  session->send("5");
  const bool firstExit = session->waitForExit(2s).has_value();
  if (!firstExit) {
    if (ready) {
      figures.note("\"5\" right after the lone Esc was not taken");
      figures[Figure::escReady].reset();
    }
    sent = Clock::now();
    session->send("5");
  }
  const auto status = session->waitForExit();
  if (status != 0) {
    figures.note(status ? "ended with status " + std::to_string(*status) : "did not end on \"5\"");
    return quiet;
  }
  figures[Figure::endTime] = milliseconds(*session->exitedAt() - sent);
  if (peak) figures[Figure::peakMemory] = static_cast<double>(*peak) / 1024.0;
  return quiet;
}

// A whole run under callgrind: the start, the first frame, "5" and the end.
void instructionRun(const std::string& program, const EmptyDrive& drive, Figures& figures) {
  if (valgrindPath().empty()) {
    figures.note("no valgrind: no instruction counts");
    return;
  }
  const InstructionCount count;
  testing::PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", drive.path().string()}, {"COMSPEC", "/bin/false"}};
  auto session = PtySession::start(count.command({program}), options);
  // callgrind is some fifty times slower than the program alone.
  if (!session->waitForText(promptRow, prompt, 60s) || !session->waitUntilQuiet(300ms, 60s)) {
    figures.note("under callgrind the prompt never appeared or the output never stopped");
    return;
  }
  session->send("5");
  if (session->waitForExit(60s) != 0) {
    figures.note("under callgrind it did not end with status 0 on \"5\"");
    return;
  }
  if (const auto total = count.total()) figures[Figure::runInstructions] = *total / 1e6;
}

// F5 and Alt+1 in runs of their own: if they are split into bytes, their
// digits choose entries.
void keyRun(const std::string& program, const EmptyDrive& drive, const Settings& settings, std::string_view key,
            const char* name, Figure figure, Figures& figures) {
  bool quiet = false;
  auto session = startAtPrompt(program, drive, settings, figures, quiet);
  if (!session || !quiet) return;
  const Reply reply = replyTo(*session, key, settings);
  if (reply.bytes) figures[figure] = static_cast<double>(*reply.bytes);
  if (!reply.rejected) figures.note(std::string(name) + " was taken as a choice");
}

// The first frame alone under another terminal type.
void frameRun(const std::string& program, const EmptyDrive& drive, const Settings& settings,
              const std::string& term, Figure figure, Figures& figures) {
  bool quiet = false;
  auto session = startAtPrompt(program, drive, settings, figures, quiet, term);
  if (!session) return;
  if (const auto frame = quiet ? quietFrame(*session) : floodedFrame(*session))
    figures[figure] = static_cast<double>(frame->bytes);
  else
    figures.note("TERM=" + term + ": no frame ended with the prompt on row 22 and the cursor after it");
}

// A drive C with the tool's directory, and a command interpreter whose
// "BACKUP" says it has started and then waits until `release` is written.
class JobDrive {
public:
  JobDrive() {
    namespace fs = std::filesystem;
    fs::create_directories(drive() / "SAVANTOR");
    if (::mkfifo(release().c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    {
      std::ofstream script(interpreter());
      script << "#!/bin/sh\n"
                "case \"$2\" in BACKUP) : > '" << started().string() << "'; read line < '" << release().string()
             << "';; esac\n";
    }
    fs::permissions(interpreter(), fs::perms::owner_all);
  }

  std::filesystem::path drive() const { return scratch_.path() / "drive"; }
  std::filesystem::path interpreter() const { return scratch_.path() / "interpreter"; }
  std::filesystem::path started() const { return scratch_.path() / "started"; }
  std::filesystem::path release() const { return scratch_.path() / "release"; }

private:
  ScratchDirectory scratch_;
};

bool appears(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!std::filesystem::exists(path)) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Choice 1 on a terminal that never answers a query: from the moment the
// job's tool is let go to the last read of the menu drawn again (the first
// bell, then the prompt). The second bell, a quarter of a second after the
// first, is no part of the figure; it must still come.
void jobRun(const std::string& program, const Settings& settings, Figures& figures) {
  const JobDrive job;
  testing::PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", job.drive().string()}, {"COMSPEC", job.interpreter().string()}};
  options.answerQueries = false;
  auto session = PtySession::start({program}, options);
  if (!session->waitForText(promptRow, prompt) || !session->waitUntilQuiet(settings.quiet, quietTimeout)) return;
  session->send("1");
  if (!appears(job.started(), 2s)) {
    figures.note("\"1\" started no job");
    return;
  }
  const int bells = session->bells();
  const auto mark = session->mark();
  const int fifo = ::open(job.release().c_str(), O_WRONLY);
  if (fifo < 0) throw std::runtime_error("cannot open the job's release");
  const auto released = Clock::now();
  const ssize_t written = ::write(fifo, "\n", 1);
  ::close(fifo);
  if (written != 1) throw std::runtime_error("cannot release the job");
  const bool drawn = session->waitUntil(menuDrawnAfterJob(bells), 5s);
  if (drawn && session->waitUntilQuiet(settings.quiet, quietTimeout)) {
    const auto chunks = session->chunksSince(mark);
    if (!chunks.empty()) figures[Figure::jobReturn] = milliseconds(chunks.back().at - released);
    if (!session->waitUntil(menuBackAfterJob(bells), 2s)) figures.note("the second bell after the job never came");
  } else {
    figures.note("the menu did not come back after the job");
  }
  session->send("5");
  session->waitForExit();
}

}  // namespace

Figures measureMenu(const std::string& program, const Settings& settings) {
  Figures figures;
  const EmptyDrive drive;
  const bool quiet = mainRun(program, drive, settings, figures);
  keyRun(program, drive, settings, "\x1b[15~", "F5", Figure::replyF5, figures);
  keyRun(program, drive, settings, "\x1b" "1", "Alt+1", Figure::replyAlt1, figures);
  frameRun(program, drive, settings, "tmux-256color", Figure::frameBytesTmux, figures);
  frameRun(program, drive, settings, "linux", Figure::frameBytesLinux, figures);
  jobRun(program, settings, figures);
  // A program that repaints or polls without pause has no count of its own:
  // it grows with every moment it waits.
  const auto idle = figures[Figure::idleCpu];
  if (quiet && idle && *idle < 0.1)
    instructionRun(program, drive, figures);
  else
    figures.note("it never rests at its prompt: no instruction count");
  return figures;
}

}  // namespace svmenu::bench
