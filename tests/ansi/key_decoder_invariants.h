#pragma once
// What every run of the key decoder must keep to, whatever bytes arrive.
// Shared by the fuzz target (key_decoder_fuzz.cpp) and the tests.
//
// A script is a string of bytes pushed one at a time, except two bytes that
// stand for events instead: scriptTimeout (no byte came within
// escapeTimeout) and scriptToggleReport (a cursor-position report begins or
// stops being expected). Both are bytes that can never be UTF-8.
//
// A decoder may be given a terminal's own key strings; sampleTerminalKeys
// holds real ones of several shapes, for the fuzz target and the tests.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/key_decoder.h"

namespace svmenu {

inline constexpr char scriptTimeout = '\xfe';
inline constexpr char scriptToggleReport = '\xfd';

// The bytes in readable form: printable ASCII as it is, timeouts as <T>,
// report toggles as <R>, every other byte as \xNN.
inline std::string escapeBytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == scriptTimeout) {
      out += "<T>";
    } else if (c == scriptToggleReport) {
      out += "<R>";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += hex;
    }
  }
  return out;
}

// A key text is one ASCII character other than NUL, or code 0 and a scan
// code, or one whole and valid UTF-8 character of two to four bytes.
inline bool isKeyText(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.size() == 1) return byte(0) != 0 && byte(0) < 0x80;
  if (text.size() == 2 && byte(0) == 0) return true;
  if (text.size() < 2 || text.size() > 4) return false;
  const unsigned char lead = byte(0);
  const std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xf0 && lead <= 0xf4                                    ? 4
                                                                                               : 0;
  if (length != text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (i == 1 && lead == 0xe0) low = 0xa0;
    if (i == 1 && lead == 0xed) high = 0x9f;
    if (i == 1 && lead == 0xf0) low = 0x90;
    if (i == 1 && lead == 0xf4) high = 0x8f;
    if (byte(i) < low || byte(i) > high) return false;
  }
  return true;
}

// Key strings of real terminals, as their terminfo entries give them, in
// every shape the decoder must take whole: ESC and CSI or SS3 (xterm), ESC
// and a letter then digits (ESC F n), ESC and an intermediate (ESC SP n),
// 8-bit CSI and APC ... ST, strings led by another control byte (^A n CR,
// ^^ n, ^\ 0 0 n CR), led by NUL (ansi.sys's 0 ;), a string that begins
// another (^A 1 before ^A 1 0), and names the PC has no key for.
inline std::shared_ptr<const KeyTable> sampleTerminalKeys() {
  return std::make_shared<const KeyTable>(KeyTable::fromCapabilities({
      {"kf1", "\x1bOP"}, {"kf5", "\x1b[15~"}, {"kf15", "\x1b[1;2R"}, {"kUP5", "\x1b[1;5A"},
      {"kf2", "\x1b" "F2"}, {"kf3", "\x1b" "f3"}, {"ktbc", "\x1b 1"}, {"kf4", "\x9b" "14~"},
      {"kf6", "\x9b" "006z"}, {"kend", "\x9f" "1\x9c"}, {"kf7", "\x01" "7\r"}, {"kf8", "\x1e" "8"},
      {"kf9", "\x1c" "009\r"}, {"kf10", std::string("\0D", 2)}, {"kf11", "\x01" "1"},
      {"kf12", "\x01" "10"}, {"khlp", "\x02" "5\r"}, {"kmous", "\x1b[M"}, {"kbs", "\b"},
  }));
}

// Runs a script through a fresh decoder and returns every step, in order.
inline std::vector<DecoderStep> runScript(std::string_view script,
                                          std::shared_ptr<const KeyTable> terminalKeys = nullptr,
                                          Charset charset = Charset::utf8) {
  KeyDecoder decoder(std::move(terminalKeys), charset);
  bool expecting = false;
  std::vector<DecoderStep> steps;
  for (const char c : script) {
    if (c == scriptToggleReport) {
      expecting = !expecting;
      decoder.expectCursorReport(expecting);
      continue;
    }
    DecoderSteps more = c == scriptTimeout ? decoder.timeout() : decoder.push(static_cast<std::uint8_t>(c));
    for (DecoderStep& step : more) steps.push_back(std::move(step));
  }
  return steps;
}

// Checks one script: no step is malformed, and no key or report comes out of
// nothing: each takes a byte of its own among those pushed and not yet
// decided (all are decided whenever no unit is open). Returns what went
// wrong, with the script, or nothing when all is well.
inline std::optional<std::string> checkDecoderScript(std::string_view script,
                                                     std::shared_ptr<const KeyTable> terminalKeys = nullptr,
                                                     Charset charset = Charset::utf8) {
  KeyDecoder decoder(std::move(terminalKeys), charset);
  bool expecting = false;
  std::size_t undecided = 0;  // bytes pushed that no result has taken yet
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == scriptToggleReport) {
      expecting = !expecting;
      decoder.expectCursorReport(expecting);
      continue;
    }
    const auto fail = [&](std::string_view what) -> std::optional<std::string> {
      return std::string(what) + " at byte " + std::to_string(i) + " of \"" + escapeBytes(script) + "\"";
    };
    const bool isTimeout = c == scriptTimeout;
    const bool wasMidUnit = decoder.midUnit();
    const DecoderSteps steps = isTimeout ? decoder.timeout() : decoder.push(static_cast<std::uint8_t>(c));
    if (!isTimeout) ++undecided;
    for (const DecoderStep& step : steps) {
      switch (step.kind) {
        case DecoderStep::Kind::incomplete:
          return fail("`incomplete` handed on");
        case DecoderStep::Kind::nothing:
          break;
        case DecoderStep::Kind::key:
          if (!isKeyText(step.key)) return fail("malformed key text \"" + escapeBytes(step.key) + "\"");
          if (undecided == 0) return fail("a key out of nothing");
          if (isTimeout && !wasMidUnit) return fail("a key from a timeout with no unit open");
          break;
        case DecoderStep::Kind::cursorReport:
          if (!expecting) return fail("a cursor report nobody expected");
          if (undecided == 0) return fail("a cursor report out of nothing");
          break;
      }
      if (undecided > 0) --undecided;
    }
    if (!decoder.midUnit()) undecided = 0;
  }
  return std::nullopt;
}

}  // namespace svmenu
