/*
 * Splits output bytes into control functions and tests them against a fixed list. controlFunctions
 * skips text and cuts out one function at a time, inTheSet judges it by its final byte and
 * parameters, and sequencesOutsideTheSet reports the rejected ones with their byte offsets, made
 * readable by spelt. What the list does not name is rejected.
 */
#include "support/sequence_audit.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace svmenu::testing {

namespace {

constexpr char esc = '\x1b';

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The length of the control function at the start of `bytes` (whose first
// byte is a control character), as far as the bytes go.
std::size_t functionLength(std::string_view bytes) {
  // A control character other than ESC stands alone. After ESC each step checks that a byte is
  // left, so a sequence cut short just ends early. The result is at least 1, which keeps
  // controlFunctions moving forward.
  if (bytes[0] != esc) return 1;
  std::size_t n = 1;
  if (n < bytes.size() && bytes[n] == '[') {
    ++n;
    while (n < bytes.size() && isParameterByte(static_cast<unsigned char>(bytes[n]))) ++n;
  }
  while (n < bytes.size() && isIntermediateByte(static_cast<unsigned char>(bytes[n]))) ++n;
  if (n < bytes.size() && isFinalByte(static_cast<unsigned char>(bytes[n]))) ++n;
  return n;
}

// A decimal number of one to four digits, nothing else.
std::optional<int> number(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so text such as "2;3" has to be
  // refused by checking where it stopped.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool renditionParameter(int p) {
  return p == 0 || p == 5 || p == 25 || (p >= 30 && p <= 37) || (p >= 40 && p <= 47) || (p >= 90 && p <= 97);
}

// An empty item fails, so "0;" and a bare CSI m are refused. "0;5;37;44" passes, while "1;37"
// fails at the 1.
bool renditionParameters(std::string_view parameters) {
  if (parameters.empty()) return false;
  for (;;) {
    const std::size_t semicolon = parameters.find(';');
    const auto p = number(parameters.substr(0, semicolon));
    if (!p || !renditionParameter(*p)) return false;
    if (semicolon == std::string_view::npos) return true;
    parameters.remove_prefix(semicolon + 1);
  }
}

}  // namespace

std::vector<std::string> controlFunctions(std::string_view bytes) {
  std::vector<std::string> functions;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Bytes of 0x80 and above count as text, so the parts of a UTF-8 character are not taken for
    // controls.
    if (b >= 0x20 && b != 0x7F) {
      ++i;
      continue;
    }
    const std::size_t length = functionLength(bytes.substr(i));
    functions.emplace_back(bytes.substr(i, length));
    i += length;
  }
  return functions;
}

bool inTheSet(std::string_view function, SequenceRules rules) {
  if (function == "\a") return true;
  if (function.size() < 3 || function[0] != esc || function[1] != '[') return false;
  const char final = function.back();
  // Drops ESC [ and the final byte: "\e[5;9H" leaves "5;9".
  const std::string_view parameters = function.substr(2, function.size() - 3);
  for (const char c : parameters)
    if (!isParameterByte(static_cast<unsigned char>(c))) return false;  // an intermediate byte, or cut off
  switch (final) {
    case 'H': {
      if (parameters.empty()) return true;
      const std::size_t semicolon = parameters.find(';');
      if (semicolon == std::string_view::npos) return number(parameters).has_value();
      // A third field fails, because the second half would then still hold a ';'.
      return number(parameters.substr(0, semicolon)) && number(parameters.substr(semicolon + 1));
    }
    case 'C':
    case 'D':
      return parameters.empty() || number(parameters).has_value();
    case 'X':
      return rules.eraseCharacters && (parameters.empty() || number(parameters).has_value());
    case 'm':
      return renditionParameters(parameters);
    case 'J':
      return parameters.empty() || parameters == "2";
    case 'K':
      return parameters.empty();
    case 'h':
    case 'l':
      return parameters == "?25" || parameters == "?2004";
    case 'n':
      return parameters == "6";
    default:
      return false;
  }
}

std::string sequencesOutsideTheSet(std::string_view bytes, SequenceRules rules) {
  std::string report;
  std::size_t from = 0;
  for (const std::string& function : controlFunctions(bytes)) {
    // Between the end of the last function and the start of this one lies only text, without
    // control characters. The first match is therefore this function itself, even when the same
    // sequence occurs many times.
    const std::size_t at = bytes.find(function, from);
    from = at + function.size();
    if (!inTheSet(function, rules)) report += spelt(function) + " at byte " + std::to_string(at) + "\n";
  }
  return report;
}

std::string spelt(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      out += "\\e";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace svmenu::testing
