// The benchmark: runs svmenu, the curses yardstick and the busy-polling
// variant in 80 x 25 pseudo-terminals, several times each and in turn, and
// prints the median of every figure beside its target.
//
//   svmenu_bench [--runs N] [--idle SECONDS] [--samples N] [--only svmenu,ncurses,busy] [--also NAME=PATH]...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "figures.h"
#include "job_start.h"
#include "menu_figures.h"

namespace {

using svmenu::bench::Figure;
using svmenu::bench::Figures;
using svmenu::bench::median;

// The name heads the program's column and keys its results; the path is what gets measured.
struct Program {
  std::string name;
  std::string path;
};

// How a figure is shown and what it must reach. `limit` is the target;
// `againstYardstick` makes the yardstick's median, times `yardstickShare`,
// the target instead.
enum class Goal { none, atMost, below, atLeast };

// One line of the printed table. `target` is only text for the reader, while `goal`, `limit` and
// the yardstick fields decide the verdict, so a changed target has to be changed in both. `format`
// must take exactly one double, as it prints the medians and also the distance of a miss.
struct Row {
  Figure figure;
  const char* label;
  const char* format;
  const char* target;
  Goal goal = Goal::none;
  std::optional<double> limit = std::nullopt;
  bool againstYardstick = false;
  const char* unit = "";
  double yardstickShare = 1.0;
};

// The rows are printed in this order. The text and the limit may differ: the idle row shows "0.00"
// but is met by anything under 0.005 s. A row that stops after its target text keeps Goal::none
// and is shown without a verdict.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {Figure::frameTime, "first frame: time from start (ms)", "%.2f", "<= ncurses", Goal::atMost, {}, true, " ms"},
      {Figure::frameBytes, "first frame: bytes, xterm-256color", "%.0f", "<= 1075", Goal::atMost, 1075.0, false,
       " bytes"},
      {Figure::frameSgr, "first frame: SGR sequences, xterm-256color", "%.0f", "<= 3", Goal::atMost, 3.0},
      {Figure::frameBytesTmux, "first frame: bytes, tmux-256color", "%.0f", "<= ncurses", Goal::atMost, {}, true,
       " bytes"},
      {Figure::frameBytesLinux, "first frame: bytes, linux", "%.0f", "<= ncurses", Goal::atMost, {}, true, " bytes"},
      {Figure::frameWrites, "first frame: write() calls", "%.0f", "1", Goal::atMost, 1.0},
      {Figure::frameReads, "first frame: read() chunks at the pty", "%.0f", "-"},
      {Figure::replyX, "reply to 'x' (bytes)", "%.0f", "0", Goal::atMost, 0.0, false, " bytes"},
      {Figure::replyF5, "reply to F5 (bytes)", "%.0f", "0", Goal::atMost, 0.0, false, " bytes"},
      {Figure::replyAlt1, "reply to Alt+1 (bytes)", "%.0f", "0", Goal::atMost, 0.0, false, " bytes"},
      {Figure::replyWrites, "write() calls in reply to 'x'", "%.0f", "0", Goal::atMost, 0.0},
      {Figure::idleCpu, "processor time over 5 s at the prompt (s)", "%.3f", "0.00", Goal::below, 0.005, false, " s"},
      {Figure::peakMemory, "peak resident memory at the menu (MiB)", "%.2f", "<= 2.8", Goal::atMost, 2.8, false,
       " MiB"},
      {Figure::escReady, "lone Esc to ready for the next key (ms)", "%.2f", "<= 50", Goal::atMost, 50.0, false, " ms"},
      {Figure::endTime, "\"5\" to the end of the program (ms)", "%.2f", "< 5", Goal::below, 5.0, false, " ms"},
      {Figure::jobReturn, "job's end to menu redrawn, no replies (ms)", "%.2f", "< 30", Goal::below, 30.0, false,
       " ms"},
      {Figure::runInstructions, "whole run: instructions (M)", "%.3f", "<= 0.45 x ncurses", Goal::atMost, {}, true,
       " M", 0.45},
      {Figure::jobStart, "job's start: key to the tool's exec (ms)", "%.2f", "-"},
      {Figure::jobStartFloor, "the same by sh -c 'cp ... && exec' (ms)", "%.2f", "-"},
      {Figure::jobStartRatio, "job's start against sh + cp (x)", "%.2f", "<= 1.2", Goal::atMost, 1.2, false, " x"},
      {Figure::svcmdInstructions, "svcmd: instructions of one start (M)", "%.3f", "<= 0.4", Goal::atMost, 0.4,
       false, " M"},
      {Figure::copyRatio, "COPY of 1 MiB against cp + fsync (x)", "%.2f", ">= 1.0", Goal::atLeast, 1.0, false,
       " x"},
  };
  return table;
}

// A figure that no run delivered becomes "n/a", which keeps it apart from a measured zero.
std::string shown(const char* format, const std::optional<double>& value) {
  if (!value) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

// Judges one median against the row's target. A missing limit is reported before a missing value,
// so a yardstick row without a yardstick says "n/a" even when the value is there, and "not
// measured" means that only the value is lacking.
std::string verdict(const Row& row, const std::optional<double>& value, const std::optional<double>& yardstick) {
  if (row.goal == Goal::none) return "";
  // With a yardstick median of 2.0 M instructions and a share of 0.45 the limit is 0.9 M.
  const std::optional<double> limit =
      row.againstYardstick ? (yardstick ? std::optional<double>(*yardstick * row.yardstickShare) : std::nullopt)
                           : row.limit;
  if (!limit) return "n/a";
  if (!value) return "not measured";
  // Only `below` is strict: 5.0 ms misses a limit of 5.0 under it, while 50.0 ms meets a limit of
  // 50.0 under atMost.
  const bool met = row.goal == Goal::below ? *value < *limit : row.goal == Goal::atLeast ? *value >= *limit
                                                                                      : *value <= *limit;
  char text[64];
  if (met) {
    // Against a share of the yardstick the share reached tells more.
    if (row.againstYardstick && row.yardstickShare != 1.0 && *yardstick > 0) {
      // The ratio is taken to the whole yardstick, not to the limit: 0.8 M against 2.0 M gives
      // "met (0.40 x)", to be read beside the 0.45 of the target. The yardstick has a value here,
      // since without one the limit would have been missing above.
      std::snprintf(text, sizeof text, "met (%.2f x)", *value / *yardstick);
      return text;
    }
    return "met";
  }
  // The difference is turned round for atLeast so that a miss comes out positive: a copy ratio of
  // 0.90 against 1.0 reads "missed by 0.10 x".
  std::snprintf(text, sizeof text, row.format, row.goal == Goal::atLeast ? *limit - *value : *value - *limit);
  return std::string("missed by ") + text + row.unit;
}

// One round of one program: its menu's figures and, where an svcmd stands
// beside it, its jobs' starts and svcmd's copies.
Figures measure(const std::string& program, const svmenu::bench::Settings& settings) {
  Figures figures = svmenu::bench::measureMenu(program, settings);
  // Without an svcmd the two calls below are left out, and the figures they would add stay as
  // measureMenu left them.
  if (const auto svcmd = svmenu::bench::svcmdBeside(program)) {
    svmenu::bench::measureJobStart(program, *svcmd, settings, figures);
    svmenu::bench::measureSetupCopy(*svcmd, settings, figures);
  }
  return figures;
}

// The numbers in brackets are the defaults, written out by hand: the one for --runs is set in
// main, the other two come from Settings.
void usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--runs N] [--idle SECONDS] [--samples N] [--only svmenu,ncurses,busy] [--also NAME=PATH]...\n"
               "  --runs N         runs of each program, figures are their medians (7)\n"
               "  --idle SECONDS   the wait at the prompt whose processor time is taken (5)\n"
               "  --samples N      job starts and copies timed in each run, each beside its floor (7)\n"
               "  --only LIST      measure only these of the three programs\n"
               "  --also NAME=PATH measure another build as well (an older svmenu, say)\n",
               self);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  svmenu::bench::Settings settings;
  // The names matter beyond the headings: --only matches them, and the verdicts look up "svmenu"
  // and "ncurses" by name.
  std::vector<Program> programs = {
      {"svmenu", SVMENU_BINARY},
      {"ncurses", NCURSES_MENU_BINARY},
      {"busy", SVMENU_BUSY_BINARY},
  };
  std::string only;
  std::vector<Program> extra;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((arg == "--runs" || arg == "-n") && hasValue) {
      // Text that is no number reads as 0 and is raised to 1, so there is at least one run.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--idle" && hasValue) {
      // Seconds may have a fraction: 0.25 becomes 250 ms. Anything shorter than 100 ms, 0
      // included, is raised to 100 ms.
      settings.idle = std::chrono::milliseconds(std::max(100L, std::lround(std::atof(argv[++i]) * 1000.0)));
    } else if (arg == "--samples" && hasValue) {
      settings.samples = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && hasValue) {
      only = argv[++i];
    } else if (arg == "--also" && hasValue && std::strchr(argv[i + 1], '=')) {
      const std::string namePath = argv[++i];
      // The split is at the first '=', so the path may hold others: "old=/tmp/a=b" gives the name
      // "old" and the path "/tmp/a=b".
      extra.push_back({namePath.substr(0, namePath.find('=')), namePath.substr(namePath.find('=') + 1)});
    } else {
      // A known option without its value ends up here too, as does an --also value without '='.
      usage(argv[0]);
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }
  if (!only.empty()) {
    // The commas put round both sides make only whole names match: ",svmenu,busy," holds ",busy,"
    // but not ",bus,". Unknown names in the list are passed over unless no program is left.
    std::erase_if(programs, [&only](const Program& p) { return ("," + only + ",").find("," + p.name + ",") == std::string::npos; });
    if (programs.empty()) {
      usage(argv[0]);
      return 2;
    }
  }

  // Added after the --only filter, so programs given with --also are measured whatever that list
  // says.
  programs.insert(programs.end(), extra.begin(), extra.end());

  std::map<std::string, std::vector<Figures>> results;
  // Each round measures every program once, so a slow change in the machine's load falls on all of
  // them and not on one alone.
  for (int run = 1; run <= runs; ++run) {
    std::fprintf(stderr, "run %d of %d:", run, runs);
    for (const Program& program : programs) {
      std::fprintf(stderr, " %s", program.name.c_str());
      std::fflush(stderr);
      try {
        results[program.name].push_back(measure(program.path, settings));
      } catch (const std::exception& error) {
        // A round that throws loses the figures it had gathered and leaves just its note. The
        // medians then rest on the remaining rounds.
        Figures failed;
        failed.note(error.what());
        results[program.name].push_back(failed);
      }
    }
    std::fprintf(stderr, "\n");
  }

  // The median over the rounds that have this figure, which may be fewer than `runs`. A program
  // that was not measured gives nullopt.
  auto medianOf = [&results](const std::string& name, Figure figure) -> std::optional<double> {
    const auto found = results.find(name);
    if (found == results.end()) return std::nullopt;
    std::vector<double> values;
    for (const Figures& f : found->second)
      if (f[figure]) values.push_back(*f[figure]);
    return median(values);
  };

  std::printf("\nMedians of %d runs in an 80 x 25 pseudo-terminal (TERM=xterm-256color unless the row names\n"
              "another, C.UTF-8).\n\n", runs);
  std::printf("| %-42s | %-17s |", "figure", "target");
  for (const Program& p : programs) std::printf(" %9s |", p.name.c_str());
  // Each run of dashes is its column's width plus the two blanks beside the text: 42 + 2, 17 + 2,
  // 9 + 2 and 21 + 2.
  std::printf(" svmenu against target |\n|%s|%s|", std::string(44, '-').c_str(), std::string(19, '-').c_str());
  for (std::size_t i = 0; i < programs.size(); ++i) std::printf("%s|", std::string(11, '-').c_str());
  std::printf("%s|\n", std::string(23, '-').c_str());
  for (const Row& row : rows()) {
    std::printf("| %-42s | %-17s |", row.label, row.target);
    for (const Program& p : programs) std::printf(" %9s |", shown(row.format, medianOf(p.name, row.figure)).c_str());
    // The last column judges svmenu alone; the other programs' medians are shown without a
    // verdict. It stays blank when --only leaves svmenu out.
    const bool haveSvmenu = results.count("svmenu") != 0;
    std::printf(" %-21s |\n",
                haveSvmenu ? verdict(row, medianOf("svmenu", row.figure), medianOf("ncurses", row.figure)).c_str() : "");
  }

  bool anyNotes = false;
  for (const Program& p : programs) {
    // Equal notes from several rounds are merged into one line with a count, and the map lists
    // them in alphabetical order.
    std::map<std::string, int> counted;
    for (const Figures& f : results[p.name])
      for (const std::string& note : f.notes) ++counted[note];
    for (const auto& [note, times] : counted) {
      // The heading waits for the first note of any program, so it appears once or not at all.
      if (!anyNotes) std::printf("\nNotes:\n");
      anyNotes = true;
      std::printf("- %s: %s (%d of %d runs)\n", p.name.c_str(), note.c_str(), times, runs);
    }
  }
  // Missed targets and failed rounds show only in the printed text; the exit status is 0 all the
  // same.
  return 0;
}
