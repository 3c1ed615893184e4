// Escape sequences at the key decoder: a lone Esc and the timeouts, the
// timeout a unit midway asks for, unknown and malformed sequences, C1
// introducers in both encodings and ECMA-48's nF escape sequences.
#include "ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/key_decoder_cases.h"

namespace svmenu::key_decoder_cases {
namespace {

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
}  // namespace svmenu::key_decoder_cases
