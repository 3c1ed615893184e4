#include "menu/job_log_messages.h"

namespace svmenu {

namespace {

std::string jobText(const LoggedJob& job) {
  return "job " + std::to_string(job.number) + " (" + std::string(job.name) + ")";
}

std::string userText(const SessionFacts& session) {
  return session.user.empty() ? std::string("an unknown user") : escapeControls(session.user);
}

std::string terminalText(const SessionFacts& session) {
  return session.terminal.empty() ? std::string("no terminal") : escapeControls(session.terminal);
}

}  // namespace

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += hexDigits[byte >> 4];
  out += hexDigits[byte & 0x0F];
}

void appendCodePointEscape(std::string& out, char32_t codePoint) {
  out += "\\u{";
  for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(codePoint >> shift) & 0x0F];
  out += '}';
}

// The length of the well-formed UTF-8 sequence at the start of `text`, and
// its code point; 0 when the first byte starts none (a stray continuation
// byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
std::size_t utf8Sequence(std::string_view text, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

// The C1 controls, and the characters that turn the direction of the text
// that follows: both change how a viewer shows the rest of a line.
bool isHiddenControl(char32_t codePoint) {
  return (codePoint >= 0x80 && codePoint <= 0x9F) || (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) appendByteEscape(escaped, byte);
      else escaped += text[0];
      text.remove_prefix(1);
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = utf8Sequence(text, codePoint);
    if (length == 0) {
      appendByteEscape(escaped, byte);  // not UTF-8: a raw C1 byte, say
      text.remove_prefix(1);
    } else {
      if (isHiddenControl(codePoint)) appendCodePointEscape(escaped, codePoint);
      else escaped += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return escaped;
}

std::string durationText(std::chrono::steady_clock::duration took) {
  const auto total = std::chrono::duration_cast<std::chrono::seconds>(took).count();
  if (total < 0) return "0 s";
  const auto hours = total / 3600;
  const auto minutes = total / 60 % 60;
  const auto seconds = total % 60;
  std::string text;
  if (hours > 0) text += std::to_string(hours) + " h ";
  if (hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
  return text + std::to_string(seconds) + " s";
}

std::string jobStartedText(const LoggedJob& job, const SessionFacts& session, std::string_view directory) {
  return jobText(job) + " started by " + userText(session) + " on " + terminalText(session) + " in " +
         escapeControls(directory);
}

std::string toolEndedText(const LoggedJob& job, std::string_view tool, int status,
                          std::chrono::steady_clock::duration took) {
  // The interpreter's statuses for a command it could not start, as a shell
  // gives them: the tool itself never ran.
  if (status == 127) return jobText(job) + ": " + escapeControls(tool) + " was not found (status 127)";
  if (status == 126) return jobText(job) + ": " + escapeControls(tool) + " could not be run (status 126)";
  return jobText(job) + ": " + escapeControls(tool) + " ended with status " + std::to_string(status) + " after " +
         durationText(took);
}

std::string setupCopyFailedText(const LoggedJob& job, int status) {
  return jobText(job) + ": the setup copy ended with status " + std::to_string(status) +
         "; the tool was not started";
}

std::string endAskedBeforeToolText(const LoggedJob& job) {
  return jobText(job) + ": the menu was asked to end; the tool was not started";
}

std::string lockTakenText(const LoggedJob& job, std::string_view directory) {
  return jobText(job) + ": not started, another menu is running a job in " + escapeControls(directory);
}

std::string changeableFileRefusedText(const LoggedJob& job, std::string_view directory, std::string_view file) {
  return jobText(job) + ": not started, this account can change the tool's files in " + escapeControls(directory) +
         " (" + escapeControls(file) + ")";
}

namespace {

std::string loginRefused(const SessionFacts& session) {
  return "login of " + userText(session) + " on " + terminalText(session) + " refused: ";
}

}  // namespace

std::string loginRefusedCommandText(const SessionFacts& session, std::string_view command) {
  return loginRefused(session) + "asked to run the command \"" + escapeControls(command) +
         "\", and it runs no commands";
}

std::string loginRefusedNoTerminalText(const SessionFacts& session) {
  return loginRefused(session) + "it needs a terminal on standard input and output";
}

std::string loginRefusedTerminalTypeText(const SessionFacts& session, std::string_view terminalType) {
  return loginRefused(session) + "the terminal type \"" + escapeControls(terminalType) +
         "\" cannot move the cursor";
}

std::string menuStartedText(const SessionFacts& session) {
  return "menu started by " + userText(session) + " on " + terminalText(session) +
         (session.login ? ", as the account's login" : ", not as a login");
}

std::string menuEndedText(int status) { return "menu ended with status " + std::to_string(status); }

std::string fatalErrorText(std::string_view report, std::string_view hostDetail) {
  std::string text = "fatal error: " + escapeControls(report);
  if (!hostDetail.empty()) text += "; " + escapeControls(hostDetail);
  return text;
}

std::string settingsRefusedText(std::string_view report) {
  constexpr std::string_view programName = "svmenu: ";
  if (report.starts_with(programName)) report.remove_prefix(programName.size());
  return "not started, the settings file cannot be used: " + escapeControls(report);
}

}  // namespace svmenu
