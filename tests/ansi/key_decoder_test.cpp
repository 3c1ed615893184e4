#include "ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ansi/key_decoder_invariants.h"

namespace svmenu {
namespace {

// Script pieces (see key_decoder_invariants.h): T is a timeout, R toggles
// whether a cursor report is expected.
const std::string T(1, scriptTimeout);
const std::string R(1, scriptToggleReport);

std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
std::string times(int n, const std::string& piece) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// One result as text: "key <bytes>", "nothing" or "report row,column".
std::string describe(const DecoderStep& step) {
  switch (step.kind) {
    case DecoderStep::Kind::incomplete: return "incomplete";
    case DecoderStep::Kind::nothing: return "nothing";
    case DecoderStep::Kind::key: return "key " + escapeBytes(step.key);
    case DecoderStep::Kind::cursorReport:
      return "report " + std::to_string(step.report.row) + "," + std::to_string(step.report.column);
  }
  return "?";
}

std::vector<std::string> describe(const DecoderSteps& steps) {
  std::vector<std::string> out;
  for (const DecoderStep& step : steps) out.push_back(describe(step));
  return out;
}

std::vector<std::string> outcomes(const std::string& script) { return describe(runScript(script)); }

std::string key(const std::string& text) { return "key " + escapeBytes(text); }
const std::string N = "nothing";
std::string report(int row, int column) { return "report " + std::to_string(row) + "," + std::to_string(column); }

// A sequence that must give exactly one key and nothing else.
struct KeyCase {
  std::string input;
  std::string key;
};

void expectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(outcomes(c.input), std::vector<std::string>{key(c.key)}) << "input \"" << escapeBytes(c.input) << "\"";
  }
}

// A script and every result it must give, in order.
struct ScriptCase {
  std::string script;
  std::vector<std::string> results;
};

void expectScripts(const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    EXPECT_EQ(outcomes(c.script), c.results) << "input \"" << escapeBytes(c.script) << "\"";
  }
}

const std::string csi = "\x1b[";
const std::string ss3 = "\x1bO";

// The PC's codes, F1..F12 alone, with Shift, Ctrl and Alt.
constexpr int fPlain[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr int fShift[] = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr int fCtrl[] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr int fAlt[] = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};
// VT220 numbers of F1..F12 (F1..F4 in rxvt and xterm's VT220 mode).
constexpr int fNumber[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};

TEST(KeyDecoderTest, XtermFunctionKeysWithEveryModifier) {
  std::vector<KeyCase> cases;
  const std::string letters = "PQRS";
  for (int i = 0; i < 4; ++i) {
    cases.push_back({ss3 + letters[i], ext(fPlain[i])});
    cases.push_back({csi + "1;2" + letters[i], ext(fShift[i])});
    cases.push_back({csi + "1;5" + letters[i], ext(fCtrl[i])});
    cases.push_back({csi + "1;3" + letters[i], ext(fAlt[i])});
    cases.push_back({csi + "1;6" + letters[i], ext(fCtrl[i])});  // Ctrl+Shift: Ctrl wins
    cases.push_back({csi + "1;7" + letters[i], ext(fAlt[i])});   // Ctrl+Alt: Alt wins
    cases.push_back({csi + "1;9" + letters[i], ext(fAlt[i])});   // Meta
    cases.push_back({ss3 + "2" + letters[i], ext(fShift[i])});   // old xterm
  }
  for (int i = 4; i < 12; ++i) {
    const std::string n = std::to_string(fNumber[i]);
    cases.push_back({csi + n + "~", ext(fPlain[i])});
    cases.push_back({csi + n + ";2~", ext(fShift[i])});
    cases.push_back({csi + n + ";5~", ext(fCtrl[i])});
    cases.push_back({csi + n + ";3~", ext(fAlt[i])});
    cases.push_back({csi + n + ";8~", ext(fAlt[i])});  // Shift+Alt+Ctrl
  }
  expectKeys(cases);
}

TEST(KeyDecoderTest, XtermCursorAndEditingKeys) {
  expectKeys({
      {csi + "A", ext(72)},      {csi + "B", ext(80)},      {csi + "C", ext(77)},      {csi + "D", ext(75)},
      {csi + "H", ext(71)},      {csi + "F", ext(79)},      {csi + "E", ext(76)},      {ss3 + "A", ext(72)},
      {ss3 + "B", ext(80)},      {ss3 + "C", ext(77)},      {ss3 + "D", ext(75)},      {ss3 + "H", ext(71)},
      {ss3 + "F", ext(79)},      {csi + "1;2A", ext(72)},   {csi + "1;5A", ext(141)},  {csi + "1;5B", ext(145)},
      {csi + "1;5C", ext(116)},  {csi + "1;5D", ext(115)},  {csi + "1;5H", ext(119)},  {csi + "1;5F", ext(117)},
      {csi + "1;3A", ext(152)},  {csi + "1;3B", ext(160)},  {csi + "1;3C", ext(157)},  {csi + "1;3D", ext(155)},
      {csi + "1;3H", ext(151)},  {csi + "1;3F", ext(159)},  {csi + "2~", ext(82)},     {csi + "3~", ext(83)},
      {csi + "5~", ext(73)},     {csi + "6~", ext(81)},     {csi + "2;2~", ext(82)},   {csi + "3;5~", ext(147)},
      {csi + "2;5~", ext(146)},  {csi + "5;5~", ext(132)},  {csi + "6;5~", ext(118)},  {csi + "3;3~", ext(163)},
      {csi + "2;3~", ext(162)},  {csi + "5;3~", ext(153)},  {csi + "6;3~", ext(161)},  {csi + "Z", ext(15)},
      {csi + ";5A", ext(141)},   // an empty first parameter is 1
      {csi + "1A", ext(72)},
  });
}

TEST(KeyDecoderTest, RxvtKeys) {
  std::vector<KeyCase> cases = {
      {csi + "7~", ext(71)},    {csi + "8~", ext(79)},    {csi + "7$", ext(71)},     {csi + "7^", ext(119)},
      {csi + "8^", ext(117)},   {csi + "2^", ext(146)},   {csi + "3^", ext(147)},    {csi + "5^", ext(132)},
      {csi + "6^", ext(118)},   {csi + "3@", ext(147)},   {csi + "2$", ext(82)},     {csi + "a", ext(72)},
      {csi + "b", ext(80)},     {csi + "c", ext(77)},     {csi + "d", ext(75)},      {ss3 + "a", ext(141)},
      {ss3 + "b", ext(145)},    {ss3 + "c", ext(116)},    {ss3 + "d", ext(115)},     {csi + "23$", ext(135)},
      {csi + "24$", ext(136)},  {csi + "23^", ext(137)},  {csi + "24^", ext(138)},   {csi + "23@", ext(137)},
      {csi + "25~", ext(86)},   {csi + "26~", ext(87)},   {csi + "28~", ext(88)},    {csi + "29~", ext(89)},
      {csi + "31~", ext(90)},   {csi + "32~", ext(91)},   {csi + "33~", ext(92)},    {csi + "34~", ext(93)},
      {csi + "25^", ext(96)},   {csi + "34@", ext(103)},
      // Alt: ESC before the whole sequence.
      {"\x1b" + csi + "A", ext(152)},   {"\x1b" + csi + "15~", ext(108)}, {"\x1b" + ss3 + "a", ext(152)},
      {"\x1b" + csi + "7~", ext(151)},  {"\x1b" + csi + "11~", ext(104)}, {"\x1b" + csi + "5^", ext(153)},
      // The keypad in application mode: NumLock-off keys, never digits.
      {ss3 + "p", ext(82)},  {ss3 + "q", ext(79)},  {ss3 + "r", ext(80)},  {ss3 + "s", ext(81)},
      {ss3 + "t", ext(75)},  {ss3 + "u", ext(76)},  {ss3 + "v", ext(77)},  {ss3 + "w", ext(71)},
      {ss3 + "x", ext(72)},  {ss3 + "y", ext(73)},  {ss3 + "n", ext(83)},  {ss3 + "M", "\r"},
      {ss3 + "j", "*"},      {ss3 + "k", "+"},      {ss3 + "m", "-"},      {ss3 + "o", "/"},
  };
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(fNumber[i]);
    cases.push_back({csi + n + "~", ext(fPlain[i])});
    cases.push_back({csi + n + "^", ext(fCtrl[i])});
  }
  expectKeys(cases);
}

TEST(KeyDecoderTest, LinuxConsoleKeys) {
  expectKeys({
      {csi + "[A", ext(59)},  {csi + "[B", ext(60)},  {csi + "[C", ext(61)},  {csi + "[D", ext(62)},
      {csi + "[E", ext(63)},  {csi + "17~", ext(64)}, {csi + "18~", ext(65)}, {csi + "19~", ext(66)},
      {csi + "20~", ext(67)}, {csi + "21~", ext(68)}, {csi + "23~", ext(133)}, {csi + "24~", ext(134)},
      {csi + "1~", ext(71)},  {csi + "4~", ext(79)},  {csi + "2~", ext(82)},  {csi + "3~", ext(83)},
      {csi + "5~", ext(73)},  {csi + "6~", ext(81)},  {csi + "G", ext(76)},   {csi + "A", ext(72)},
      {csi + "25~", ext(86)}, {csi + "34~", ext(93)}, {"\x1b" + csi + "[A", ext(104)},
      {"\x1b" + csi + "[E", ext(108)},
  });
}

TEST(KeyDecoderTest, TmuxKeys) {
  expectKeys({
      {ss3 + "P", ext(59)},           {csi + "1;2P", ext(84)},        {csi + "15;5~", ext(98)},
      {csi + "1~", ext(71)},          {csi + "4~", ext(79)},          {csi + "1;5H", ext(119)},
      {csi + "1;2F", ext(79)},        {csi + "1;3A", ext(152)},       {csi + "24;3~", ext(140)},
      // Extended keys: CSI 27 ; m ; code ~ and CSI code ; m u.
      {csi + "27;3;49~", ext(120)},   {csi + "27;3;53~", ext(124)},   {csi + "27;5;9~", ext(148)},
      {csi + "27;2;9~", ext(15)},     {csi + "27;5;13~", "\n"},       {csi + "27;5;97~", "\x01"},
      {csi + "27;1;53~", ext(0)},     {csi + "49;3u", ext(120)},      {csi + "53;3u", ext(124)},
      {csi + "53u", ext(0)},          {csi + "97;5u", "\x01"},        {csi + "27u", "\x1b"},
      {csi + "13;3u", ext(28)},       {csi + "127;3u", ext(14)},      {csi + "53:37;3u", ext(124)},
  });
}

TEST(KeyDecoderTest, AltWithAKeyIsItsPcAltCode) {
  expectKeys({
      {"\x1b" "1", ext(120)}, {"\x1b" "5", ext(124)}, {"\x1b" "9", ext(128)}, {"\x1b" "0", ext(129)},
      {"\x1b=", ext(131)},    {"\x1bq", ext(16)},     {"\x1bp", ext(25)},
      {"\x1b" "a", ext(30)},  {"\x1bl", ext(38)},     {"\x1bz", ext(44)},     {"\x1bm", ext(50)},
      {"\x1bQ", ext(16)},     {"\x1bM", ext(50)},     {"\x1b;", ext(39)},
      {"\x1b\r", ext(28)},    {"\x1b\t", ext(165)},   {"\x1b\x7f", ext(14)},  {"\x1b\x01", ext(30)},
      {"\x1b\xc3\xa9", ext(0)},                       // Alt with é: no PC code
      {"\x1b\x1b" "5", ext(124)},                     // Esc Alt+5 typed ahead: one Alt+5
  });
  // ESC and a byte from 0x20 to 0x2F may begin an escape sequence (ESC SP F,
  // ESC ( B): it is Alt with that key once nothing follows in time.
  const std::string T(1, scriptTimeout);
  expectKeys({
      {"\x1b-" + T, ext(130)}, {"\x1b!" + T, ext(120)}, {"\x1b%" + T, ext(124)}, {"\x1b," + T, ext(51)},
      {"\x1b/" + T, ext(53)},  {"\x1b " + T, ext(57)},  {"\x1b\x1b " + T, ext(57)},
  });
}

TEST(KeyDecoderTest, PlainBytesAreKeysOfTheirOwn) {
  expectKeys({
      {"1", "1"}, {"5", "5"}, {"x", "x"}, {" ", " "}, {"\x03", "\x03"}, {"\r", "\r"},
      {"\x7f", "\x7f"}, {"\x18", "\x18"}, {std::string(1, '\0'), ext(3)},
  });
}

TEST(KeyDecoderTest, EscapeAndTimeouts) {
  expectScripts({
      {"\x1b" + T, {key("\x1b")}},
      {"\x1b" + T + "5", {key("\x1b"), key("5")}},
      {"\x1b" + T + "\x1b" + T, {key("\x1b"), key("\x1b")}},
      {"\x1b\x1b" + T, {key(ext(1))}},
      {"\x1b\x1b\x1b" + T, {key(ext(1))}},
      {T + T + "1", {key("1")}},  // a timeout with nothing open gives nothing
      // A timeout inside a sequence gives nothing and never a digit; the
      // rest, if it comes soon, still finishes the sequence.
      {csi + "1" + T + "5~", {N, key(ext(63))}},
      {csi + T + "15~", {N, key(ext(63))}},
      {csi + "15" + T + T + T + "~", {N, N, N, key(ext(63))}},
      {"\x1b" + csi + "1" + T + "5~", {N, key(ext(108))}},
      {ss3 + T + "P", {N, key(ext(59))}},
      {csi + "[" + T + "A", {N, key(ext(59))}},
      {"\x1bP1" + T + "5\x1b\\", {N, N}},
      // After the grace period the unit is given up and a key is a key.
      {csi + "1" + times(lateByteTimeouts, T) + "5",
       [] {
         std::vector<std::string> r(lateByteTimeouts, N);
         r.push_back(key("5"));
         return r;
       }()},
      {csi + "1" + times(lateByteTimeouts - 1, T) + "5~",
       [] {
         std::vector<std::string> r(lateByteTimeouts - 1, N);
         r.push_back(key(ext(63)));
         return r;
       }()},
  });
}

TEST(KeyDecoderTest, MidUnitTellsWhenATimeoutIsDue) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.midUnit());
  EXPECT_TRUE(decoder.push('\x1b').empty());
  EXPECT_TRUE(decoder.midUnit());
  EXPECT_EQ(describe(decoder.timeout()), std::vector<std::string>{key("\x1b")});
  EXPECT_FALSE(decoder.midUnit());
  for (const char c : csi + "1") decoder.push(static_cast<std::uint8_t>(c));
  EXPECT_EQ(describe(decoder.timeout()), std::vector<std::string>{N});
  EXPECT_TRUE(decoder.midUnit());  // still open for late bytes
  for (int i = 1; i < lateByteTimeouts; ++i) decoder.timeout();
  EXPECT_FALSE(decoder.midUnit());
  EXPECT_EQ(describe(decoder.push('5')), std::vector<std::string>{key("5")});
}

TEST(KeyDecoderTest, UnknownAndMalformedSequencesAreNothing) {
  expectScripts({
      {csi + "99~5", {N, key("5")}},
      {csi + "16~", {N}},
      {csi + "~", {N}},
      {csi + "1;2;3A", {N}},
      {csi + "1;999A", {N}},
      {csi + "2;5A", {N}},
      {csi + "15;5;1~", {N}},
      {csi + "?1A", {N}},
      {csi + "1!A", {N}},          // intermediate
      {csi + "1!5A", {N}},         // parameter after an intermediate
      {csi + "1<5A", {N}},         // private marker in the middle
      {csi + "1;5:3A", {N}},
      {csi + "5$5", {key(ext(73)), key("5")}},  // rxvt's $ ends the sequence
      {csi + "[Z", {N}},
      {ss3 + "Z", {N}},
      {ss3 + " ", {N}},
      {csi + "999999999999~", {N}},
      {csi + times(200, "1") + "~x", {N, key("x")}},  // overlong, read to its end
      {csi + times(200, "1") + "$x", {N, key("x")}},
      {ss3 + times(200, "1") + "Px", {N, key("x")}},
      // ESC inside a sequence begins a new one.
      {csi + "1" + csi + "15~", {key(ext(63))}},
      {csi + "1\x1b" + T, {key("\x1b")}},
      {ss3 + "\x1b" "5", {key(ext(124))}},
      {csi + "[\x1b" "5", {key(ext(124))}},
      // CAN and SUB cancel a sequence or string; what follows is read anew.
      {csi + "1\x18" "x", {N, key("x")}},
      {csi + "1\x1a", {N}},
      {"\x1b\x18", {N}},
      {"\x1b]0;title\x18" "x", {N, key("x")}},
      // Other controls, DEL and non-ASCII bytes break a sequence.
      {csi + "1\r", {N}},
      {csi + "1\x7f", {N}},
      {csi + "1\xc3\xa9", {N, N}},
      {ss3 + "\r", {N}},
  });
}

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

std::vector<std::string> outcomesIn(Charset charset, const std::string& script) {
  return describe(runScript(script, nullptr, charset));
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

// Every sequence the tests know, and many shapes around them.
std::vector<std::string> sequenceTable() {
  std::vector<std::string> table = {
      ss3 + "P", csi + "[A", csi + "[E", csi + "M !5", csi + "M \xc2\x80" "5", csi + "<0;5;5M",
      csi + "200~12345" + csi + "15~" + csi + "201~", "\x1bP1$r5m\x1b\\", "\x1b]5;5\x07", "\x1b_5\x1b\\",
      csi + "?2004;1$y", csi + "?1;2c", csi + times(40, "5") + "~", csi + "1;2R", csi + "12;5R",
      "\x1b\xc3\xa9",
      // A cursor-position reply in the other encoding of CSI than the
      // locale's: the byte, and the UTF-8 character.
      "\x9b" "1;5R", "\xc2\x9b" "1;5R",
  };
  for (int n = 0; n <= 40; ++n) {
    const std::string number = std::to_string(n);
    for (const char* ending : {"~", "$", "^", "@"}) {
      table.push_back(csi + number + ending);
      for (int m = 0; m <= 17; ++m) table.push_back(csi + number + ";" + std::to_string(m) + ending);
    }
    table.push_back(csi + "27;" + number + ";" + std::to_string(48 + n % 10) + "~");
    table.push_back(csi + std::to_string(48 + n % 10) + ";" + number + "u");
    table.push_back(csi + std::to_string(48 + n % 10) + "u");
  }
  for (int f = 0x40; f < 0x7f; ++f) {
    const std::string final(1, static_cast<char>(f));
    table.push_back(csi + final);
    table.push_back(ss3 + final);
    table.push_back(csi + "[" + final);
    for (int m = 1; m <= 9; ++m) {
      table.push_back(csi + "1;" + std::to_string(m) + final);
      table.push_back(ss3 + std::to_string(m) + final);
    }
  }
  for (int c = 0x20; c < 0x7f; ++c) table.push_back("\x1b" + std::string(1, static_cast<char>(c)));
  const std::size_t plain = table.size();
  for (std::size_t i = 0; i < plain; ++i) {
    if (table[i].size() > 1 && table[i][1] != '\x1b') table.push_back("\x1b" + table[i]);
  }
  return table;
}

TEST(KeyDecoderTest, NoSequenceEverGivesAChoiceDigit) {
  const std::vector<std::string> table = sequenceTable();
  // In a UTF-8 locale and in an 8-bit one.
  const auto check = [](const std::string& script) {
    for (const Charset charset : {Charset::utf8, Charset::eightBit}) {
      for (const DecoderStep& step : runScript(script, nullptr, charset)) {
        if (step.kind != DecoderStep::Kind::key) continue;
        const bool digit = step.key.size() == 1 && step.key[0] >= '1' && step.key[0] <= '5';
        EXPECT_FALSE(digit) << "key \"" << step.key << "\" from \"" << escapeBytes(script) << "\""
                            << (charset == Charset::eightBit ? " in 8-bit" : "");
        if (digit) return false;
      }
    }
    return true;
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string& s = table[i];
    const std::string& next = table[(i * 7919 + 13) % table.size()];
    bool ok = check(s) && check(R + s) && check(s + next);
    // Timeouts inside the sequence, once at least one byte after the leading
    // ESCs has come (a lone ESC before a timeout is the Esc key, and what
    // follows it is typed keys).
    std::size_t first = 0;
    while (first < s.size() && s[first] == '\x1b') ++first;
    for (std::size_t cut = first + 1; ok && cut < s.size(); ++cut) {
      ok = check(s.substr(0, cut) + T + s.substr(cut)) &&
           check(s.substr(0, cut) + times(lateByteTimeouts - 1, T) + s.substr(cut));
    }
    if (!ok) break;
  }
}

// The fuzz target's checks over deterministic pseudo-random scripts, biased
// towards the bytes that sequences are made of; with and without a
// terminal's own key strings, in UTF-8 and in an 8-bit character set.
TEST(KeyDecoderTest, InvariantsHoldForPseudoRandomInput) {
  std::vector<std::string> table = sequenceTable();
  const auto terminalKeys = sampleTerminalKeys();
  for (const KeyTable::Entry& entry : terminalKeys->entries()) table.push_back(entry.bytes);
  const std::string alphabet = std::string("\x1b\x1b\x1b[[O;;~$^@ABPRMu<?123456789 (#") + T + T + R +
                               "\x18\x07\\\xc3\xe2\xf0\x80\xbf\xc2\x9b\x8f\x9c\x9f\x01\x1e";
  std::mt19937 random(20240611);
  for (int run = 0; run < 20000; ++run) {
    std::string script;
    const int pieces = static_cast<int>(random() % 24);
    for (int p = 0; p < pieces; ++p) {
      switch (random() % 4) {
        case 0: script += static_cast<char>(random() % 256); break;
        case 1: script += alphabet[random() % alphabet.size()]; break;
        case 2: script += table[random() % table.size()]; break;
        default: {
          const std::string& s = table[random() % table.size()];
          script += s.substr(0, random() % (s.size() + 1));
          break;
        }
      }
    }
    const bool withTable = run % 2 == 1;
    const Charset charset = run % 4 >= 2 ? Charset::eightBit : Charset::utf8;
    const auto failure = checkDecoderScript(script, withTable ? terminalKeys : nullptr, charset);
    ASSERT_FALSE(failure.has_value()) << *failure << (withTable ? " with the table" : "")
                                      << (charset == Charset::eightBit ? " in 8-bit" : "");
  }
}

// ---------------------------------------------------------------------------
// A terminal's own key strings (sampleTerminalKeys: real strings of several
// terminals, key_decoder_invariants.h).

std::vector<std::string> outcomesWith(const std::string& script, Charset charset = Charset::utf8) {
  return describe(runScript(script, sampleTerminalKeys(), charset));
}

void expectScriptsWith(const std::vector<ScriptCase>& cases, Charset charset = Charset::utf8) {
  for (const ScriptCase& c : cases) {
    EXPECT_EQ(outcomesWith(c.script, charset), c.results) << "input \"" << escapeBytes(c.script) << "\"";
  }
}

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

// ---------------------------------------------------------------------------
// C1 introducers and ECMA-48's nF escape sequences, without a table.


TEST(KeyDecoderTest, EightBitIntroducersAreTakenInBothEncodingsInEitherLocale) {
  struct Case {
    Charset charset;
    std::string script;
    std::vector<std::string> results;
  };
  const Case cases[] = {
      {Charset::eightBit, "\x9b" "15~", {key(ext(63))}},
      {Charset::eightBit, "\x9b" "1;5A", {key(ext(141))}},
      {Charset::eightBit, "\x8f" "P", {key(ext(59))}},
      {Charset::eightBit, "\x9f" "1\x9c" "5", {N, key("5")}},
      {Charset::eightBit, "\x90" "1$r\x1b\\" "5", {N, key("5")}},
      {Charset::eightBit, "\x9d" "0;t\x07" "5", {N, key("5")}},
      {Charset::eightBit, "\x84" "5", {N, key("5")}},    // another C1 control
      {Charset::eightBit, "\x1b\x9b" "15~", {key(ext(108))}},  // Alt+F5
      {Charset::utf8, "\xc2\x9b" "15~", {key(ext(63))}},
      {Charset::utf8, "\xc2\x8f" "P", {key(ext(59))}},
      {Charset::utf8, "\xc2\x9f" "1\xc2\x9c" "5", {N, key("5")}},
      {Charset::utf8, "\xc2\x9d" "0;\xc2\xa9\xc2\x9c" "5", {N, key("5")}},
      {Charset::utf8, "\x1b\xc2\x9b" "15~", {key(ext(108))}},  // Alt+F5
      {Charset::utf8, "\xc2\xa9", {key("\xc2\xa9")}},         // a character, not a control
      {Charset::utf8, "\xc2\x84" "5", {N, key("5")}},          // another C1 control
      // The other encoding of each, in each locale: the bytes in UTF-8, the
      // UTF-8 characters in an 8-bit locale.
      {Charset::utf8, "\x9b" "15~", {key(ext(63))}},
      {Charset::utf8, "\x9b" "A", {key(ext(72))}},
      {Charset::utf8, "\x8f" "P", {key(ext(59))}},
      {Charset::utf8, "\x9f" "1\x9c" "5", {N, key("5")}},
      {Charset::utf8, "\x90" "1$r\x9c" "5", {N, key("5")}},
      {Charset::utf8, "\x98" "12\x9c" "5", {N, key("5")}},
      {Charset::utf8, "\x9e" "12\x9c" "5", {N, key("5")}},
      {Charset::utf8, "\x9d" "0;t\x07" "5", {N, key("5")}},
      {Charset::utf8, "\x1b\x9b" "15~", {key(ext(108))}},  // Alt+F5
      {Charset::eightBit, "\xc2\x9b" "15~", {key(ext(63))}},
      {Charset::eightBit, "\xc2\x8f" "P", {key(ext(59))}},
      {Charset::eightBit, "\xc2\x9f" "1\xc2\x9c" "5", {N, key("5")}},
      {Charset::eightBit, "\xc2\x90" "1$r\x1b\\" "5", {N, key("5")}},
      {Charset::eightBit, "\x1b\xc2\x9b" "15~", {key(ext(108))}},  // Alt+F5
      // Both STs end a string in both locales.
      {Charset::utf8, "\x9d" "0;t\xc2\x9c" "5", {N, key("5")}},
      {Charset::eightBit, "\x9d" "0;t\xc2\x9c" "5", {N, key("5")}},
      // In a UTF-8 locale a 0x9C inside a character of the text is no ST (a
      // title with U+2713 in it); in an 8-bit one each byte is a character.
      {Charset::utf8, "\x9d" "0;\xe2\x9c\x93\x9c" "5", {N, key("5")}},
      {Charset::utf8, "\x1b]0;\xe2\x9c\x93\x07" "5", {N, key("5")}},
      {Charset::eightBit, "\x9d" "0;\xe2\x9c" "5", {N, key("5")}},
      // A sequence cut short by an introducer in either encoding gives
      // nothing; the new sequence is whole, and none of it a key of its own.
      {Charset::utf8, "\x1b[1;\x9b" "15~", {key(ext(63))}},
      {Charset::utf8, "\x1b[1;\xc2\x9b" "15~", {key(ext(63))}},
      {Charset::eightBit, "\x1bO\x9b" "15~", {key(ext(63))}},
      {Charset::eightBit, "\x1b(\xc2\x9b" "15~", {key(ext(63))}},
      {Charset::utf8, "\x1b[[\x9b" "15~", {key(ext(63))}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomesIn(c.charset, c.script), c.results)
        << "input \"" << escapeBytes(c.script) << "\"" << (c.charset == Charset::eightBit ? " in 8-bit" : "");
  }
}

TEST(KeyDecoderTest, EscapeIntermediatesAndAFinalByteAreOneSequence) {
  expectScripts({
      {"\x1b 1", {N}},                     // ibm3151's clear-all-tabs key
      {"\x1b 15", {N, key("5")}},
      {"\x1b(B5", {N, key("5")}},
      {"\x1b#8", {N}},
      {"\x1b  1", {N}},
      {"\x1b\x1b 1", {N}},
      // Cut short: one intermediate is Alt with its key, more are nothing,
      // and the rest may still come late.
      {"\x1b " + T + "1", {key(ext(57)), key("1")}},
      {"\x1b#" + T + "8", {key(ext(122)), key("8")}},
      {"\x1b  " + T + "1", {N, N}},
      // ESC in the middle begins anew; other control bytes break it.
      {"\x1b \x1b" "5", {key(ext(124))}},
      {"\x1b \r5", {N, key("5")}},
      // ESC, a letter, digits: Alt with the letter, then the digits.
      {"\x1b" "F1", {key(ext(33)), key("1")}},
      {"\x1bO" "P1", {key(ext(59)), key("1")}},
  });
}

}  // namespace
}  // namespace svmenu
