// What holds for any input to the key decoder: no sequence ever gives a
// choice's digit, and the fuzz target's invariants over pseudo-random
// scripts.
#include "ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <cstdint>
#include <random>

#include "ansi/key_decoder_cases.h"

namespace svmenu::key_decoder_cases {
namespace {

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

}  // namespace
}  // namespace svmenu::key_decoder_cases
