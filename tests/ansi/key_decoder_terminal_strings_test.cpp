// The key decoder with a terminal's own key strings (sampleTerminalKeys: real
// strings of several terminals, key_decoder_invariants.h): each gives the key
// it names whatever its shape, and its beginnings wait for the rest.
#include "ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/key_decoder_cases.h"

namespace svmenu::key_decoder_cases {
namespace {

TEST(KeyDecoderTest, ATerminalsOwnStringGivesTheKeyItNamesWhateverItsShape) {
  // Each string in one go, and then "45": the string gives its key or
  // nothing, never a digit, and the keys after it are keys.
  const ScriptCase strings[] = {
      {"\x01" "7\r", {key(ext(65))}},               // ^A 7 CR: F7
      {"\x1e" "8", {key(ext(66))}},                  // ^^ 8: F8
      {"\x1c" "009\r", {key(ext(67))}},             // ^\ 0 0 9 CR: F9
      {std::string("\0D", 2), {key(ext(68))}},       // NUL D: F10
      {"\x1b" "F2", {key(ext(60))}},                 // ESC F 2: F2
      {"\x1b" "f3", {key(ext(61))}},                 // ESC f 3: F3
      {"\x1b 1", {N}},                               // ESC SP 1: clear all tabs, no PC key
      {"\x9b" "14~", {key(ext(62))}},                // 8-bit CSI 1 4 ~: F4
      {"\x9b" "006z", {key(ext(64))}},               // 8-bit CSI 0 0 6 z: F6
      {"\x9f" "1\x9c", {key(ext(79))}},             // 8-bit APC 1 ST: End
      {"\x02" "5\r", {N}},                          // ^B 5 CR: help, no PC key
      {"\x1b[1;5A", {key(ext(141))}},                // kUP5: Ctrl+Up
      {"\x1b[15~", {key(ext(63))}},                  // F5
  };
  for (const Charset charset : {Charset::utf8, Charset::eightBit}) {
    for (const ScriptCase& c : strings) {
      std::vector<std::string> then = c.results;
      then.push_back(key("4"));
      then.push_back(key("5"));
      expectScriptsWith({c, {c.script + "45", then}}, charset);
    }
  }
}

TEST(KeyDecoderTest, BytesThatBeginATerminalsStringWaitForTheRest) {
  expectScriptsWith({
      // The longest string wins: ^A 1 is F11, ^A 1 0 is F12.
      {"\x01" "1" + T, {key(ext(133))}},
      {"\x01" "10", {key(ext(134))}},
      {"\x01" "1x", {key(ext(133)), key("x")}},
      // When the rest does not come, or something else does, the bytes are
      // what they would have been alone.
      {"\x01" + T, {key("\x01")}},
      {"\x01" "7" + T, {key("\x01"), key("7")}},
      {"\x01" "7x", {key("\x01"), key("7"), key("x")}},
      {"\x1b" "F" + T, {key(ext(33))}},               // Alt+F
      {"\x1b" "F5", {key(ext(33)), key("5")}},        // Alt+F, then 5: no string ESC F 5
      {"\x1b" + T + "F2", {key("\x1b"), key("F"), key("2")}},
      {"\x1b[1" + T + "5~", {N, key(ext(63))}},       // a sequence cut short, finished late
      {"\x1b" "\x01" "7\r", {key(ext(30)), key("7"), key("\r")}},  // Alt+^A first
      // A string of one byte stays that byte; kmous only begins a report.
      {"\b", {key("\b")}},
      {"\x1b[M !!5", {N, key("5")}},
      // The shape of a cursor report is the report while one is awaited.
      {"\x1b[1;2R", {key(ext(86))}},
      {R + "\x1b[1;2R", {report(1, 2)}},
  });
}

}  // namespace
}  // namespace svmenu::key_decoder_cases
