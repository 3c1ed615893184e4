// What reaches the key decoder and is not a key of the menu's: a terminal's
// replies, focus and mouse reports, UTF-8 characters and invalid bytes,
// pasted text, and the cursor report, taken only while one is expected.
#include "ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/key_decoder_cases.h"

namespace svmenu::key_decoder_cases {
namespace {

TEST(KeyDecoderTest, RepliesFocusAndMouseAreNothing) {
  expectScripts({
      {csi + "I", {N}},
      {csi + "O", {N}},
      {csi + "?62;1;6c", {N}},
      {csi + ">41;370;0c", {N}},
      {csi + "?2004;2$y", {N}},
      {csi + "4;1$y", {N}},
      {csi + "0n", {N}},
      {csi + "8;25;80t", {N}},
      {csi + "M !5", {N}},                  // X10 mouse, '5' as a coordinate
      {csi + "M !55", {N, key("5")}},
      {csi + "M \xc2\x80" "5x", {N, key("x")}},  // UTF-8 mouse mode
      {csi + "M \xc5" "5" "\xc5" "x", {N, key("x")}},  // X10 bytes that look like UTF-8 leads
      {csi + "M 1\xc5\x1b" + T, {key("\x1b")}},
      {csi + "M 1\r", {N}},
      {csi + "<0;5;5M", {N}},
      {csi + "<0;5;5m", {N}},
      {csi + "32;5;5M", {N}},
      {"\x1bP1$r0m\x1b\\", {N}},
      {"\x1b]11;rgb:0000/0000/0000\x07", {N}},
      {"\x1b]11;rgb:5555/5555/5555\x1b\\", {N}},
      {"\x1b_Gi=1;OK\x1b\\", {N}},
      {"\x1b^55\x1b\\", {N}},
      {"\x1bX55\x1b\\", {N}},
      {"\x1b]5" + csi + "A", {key(ext(72))}},  // ESC without \ ends the string
      {"\x1b\x1bP5\x1b\\", {N}},
  });
}

TEST(KeyDecoderTest, Utf8CharactersAndInvalidBytes) {
  expectScripts({
      {"\xc3\xa9", {key("\xc3\xa9")}},
      {"\xe2\x82\xac", {key("\xe2\x82\xac")}},
      {"\xf0\x9f\x98\x80", {key("\xf0\x9f\x98\x80")}},
      {"\xf4\x8f\xbf\xbf", {key("\xf4\x8f\xbf\xbf")}},
      {"\xc3" + T + "\xa9", {N, key("\xc3\xa9")}},
      {"\xc3" "A", {key("A")}},  // bad continuation: the lead is dropped, A is a key
      {"\xc3\x1b" + T, {key("\x1b")}},
      {"\x80", {N}},
      {"\xbf" "5", {N, key("5")}},
      {"\xc0\x80", {N, N}},          // overlong
      {"\xe0\x80\x80", {N, N}},  // overlong: the lead, then two stray bytes
      {"\xed\xa0\x80", {N, N}},  // surrogate
      {"\xf4\xa0\x80\x80", {N, N, N}},  // past U+10FFFF
      // The same with 0x90 after the lead: that byte alone is DCS, whose
      // string the rest is.
      {"\xf4\x90\x80\x80\x9c" "5", {N, key("5")}},
      {"\xf5", {N}},
      {"\xff", {N}},
      {"\xe2\x82" "5", {key("5")}},
  });
}

TEST(KeyDecoderTest, PastedTextIsNotKeys) {
  const std::string start = csi + "200~";
  const std::string end = csi + "201~";
  expectScripts({
      {start + "12345" + end, {N}},
      {start + "5" + csi + "15~" + "\x1b" "5" + end + "5", {N, key("5")}},
      {start + "1" + T + T + "2" + T + "3" + end, {N, N, N, N}},
      {start + csi + "201" + "5" + csi + "20" + end, {N}},  // broken end markers inside
      {start + "\x1b\x1b[201~", {N}},
      {start + "\x18\x1b]0;\x07" + end, {N}},
      {end, {N}},
      {end + "5", {N, key("5")}},
      {"\x1b" + start + "5" + end, {N}},
      {csi + "20" + T + "0~5" + end, {N, N}},  // a start marker split by a gap
  });
  // A paste whose end never comes is given up after a long silence.
  std::vector<std::string> results(pasteTimeouts, N);
  results.push_back(key("5"));
  expectScripts({{start + "1" + times(pasteTimeouts, T) + "5", results}});
}

TEST(KeyDecoderTest, CursorReportOnlyWhileExpected) {
  expectScripts({
      {R + csi + "12;40R", {report(12, 40)}},
      {R + csi + "1;2R", {report(1, 2)}},
      {R + csi + "R", {report(1, 1)}},
      {R + csi + "?3;7;1R", {report(3, 7)}},
      {R + csi + "25;80R" + R + csi + "25;80R", {report(25, 80), N}},
      {R + ss3 + "R", {key(ext(61))}},    // SS3 R is F3 even then
      {R + csi + "15~", {key(ext(63))}},  // other keys still come through
      {R + csi + ">1R", {N}},
      {csi + "1;2R", {key(ext(86))}},     // Shift+F3 when no report is expected
      {csi + "1;5R", {key(ext(96))}},
      {csi + "R", {key(ext(61))}},
      {csi + "12;40R", {N}},
      {csi + "?3;7;1R", {N}},
      {R + csi + "99999999;1R", {report(99999, 1)}},
      // CSI in both encodings, in both locales.
      {R + "\x9b" "1;5R", {report(1, 5)}},
      {R + "\xc2\x9b" "1;5R", {report(1, 5)}},
      {"\x9b" "1;5R", {key(ext(96))}},
      {"\xc2\x9b" "1;5R", {key(ext(96))}},
  });
  for (const std::string& reply : {std::string("\x9b" "1;5R"), std::string("\xc2\x9b" "1;5R")}) {
    EXPECT_EQ(outcomesIn(Charset::eightBit, R + reply), std::vector<std::string>{report(1, 5)}) << escapeBytes(reply);
    EXPECT_EQ(outcomesIn(Charset::eightBit, reply), std::vector<std::string>{key(ext(96))}) << escapeBytes(reply);
  }
}

}  // namespace
}  // namespace svmenu::key_decoder_cases
