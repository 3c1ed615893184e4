/*
 * Turns the words after the program's name into an answer to print or a job request, in one pass
 * from left to right. A help or version request is only remembered, since a later bad word still
 * overrides it, while an unknown option ends the pass at once. Job values go to a JobOptionReader
 * as they come, and its result is used only when no answer was remembered. Delivering an answer is
 * a separate step that writes it out and yields the exit status.
 */
#include "menu/program_options.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "menu/job_request.h"

namespace svmenu {

namespace {

enum class Option { help, version, job, wait };

struct LongOption {
  std::string_view name;
  Option option;
};

// No two names share a first letter, so even "--v" is enough for version; a new name that breaks
// this makes the shared beginnings unknown.
constexpr std::array<LongOption, 4> longOptions{{
    {"help", Option::help},
    {"version", Option::version},
    {"job", Option::job},
    {"wait", Option::wait},
}};

// The long option that a name given after "--" stands for: its own, or the
// one option it begins; nothing for an empty name, an unknown one, or one
// that begins two.
std::optional<Option> longOptionNamed(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::optional<Option> found;
  int begun = 0;
  for (const LongOption& option : longOptions) {
    if (option.name == name) return option.option;
    if (option.name.starts_with(name)) {
      found = option.option;
      ++begun;
    }
  }
  return begun == 1 ? found : std::nullopt;
}

}  // namespace

ProgramAnswer usageErrorAnswer(std::string_view message, std::string_view usage) {
  return {usageStatus, {}, std::string(message) + "\n" + std::string(usage)};
}

ProgramOptions readProgramOptions(const std::vector<std::string_view>& words, const HelpWords& help) {
  const auto unknown = [&](std::string_view word) {
    return ProgramOptions{usageErrorAnswer(unknownOptionMessage(word), help.usage), {}};
  };
  JobOptionReader job;
  std::optional<ProgramAnswer> first;
  const auto answer = [&](Option option) {
    if (!first) first = option == Option::help ? ProgramAnswer{0, helpText(help), {}} : ProgramAnswer{0, versionText(), {}};
  };
  std::size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") {
      ++i;
      break;
    }
    if (word.starts_with("--")) {
      const std::string_view body = word.substr(2);
      const std::size_t equals = body.find('=');
      const std::optional<Option> option = longOptionNamed(body.substr(0, equals));
      const bool valued = equals != std::string_view::npos;
      const std::string_view value = valued ? body.substr(equals + 1) : std::string_view();
      if (!option) return unknown(word);
      switch (*option) {
        case Option::help:
        case Option::version:
          if (valued) return unknown(word);
          answer(*option);
          break;
        case Option::job:
          if (valued) {
            job.job(value);
          } else if (i + 1 < words.size()) {
            // Moves the loop past the next word as well, so in "--job -h" the -h is taken as the
            // job's name and asks for no help.
            job.job(words[++i]);
          } else {
            job.job(std::nullopt);  // the job is missing
          }
          break;
        case Option::wait:
          // The next word is never taken: in "--wait 5" the 5 ends the loop below and is refused
          // as unknown.
          job.wait(valued ? std::optional<std::string_view>(value) : std::nullopt);
          break;
      }
      continue;
    }
    if (word.size() < 2 || word[0] != '-') break;  // no option: "-" alone, or a word
    for (const char letter : word.substr(1)) {
      if (letter != 'h' && letter != 'V') return unknown(std::string{'-', letter});
      answer(letter == 'h' ? Option::help : Option::version);
    }
  }
  // Words are left over after a "--" or from the first one that is no option; a "--" in last place
  // leaves none.
  if (i < words.size()) return unknown(words[i]);
  ProgramOptions options;
  options.answer = first;
  if (!first) options.job = job.words();
  return options;
}

int deliverProgramAnswer(const ProgramAnswer& answer) {
  const auto put = [](const std::string& text, std::FILE* stream) {
    // The flush brings out a write error that buffering would hide from fwrite; an empty text
    // counts as written.
    return text.empty() || (std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0);
  };
  if (!put(answer.standardOutput, stdout)) {
    // Saved first, as the calls that follow may change errno.
    const int error = errno;
    std::fprintf(stderr, "svmenu: cannot write to standard output: %s\n", std::strerror(error));
    return 1;
  }
  put(answer.standardError, stderr);
  return answer.status;
}

}  // namespace svmenu
