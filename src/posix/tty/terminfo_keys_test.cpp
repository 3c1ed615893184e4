#include "posix/tty/terminfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ansi/key_decoder.h"
#include "ansi/key_decoder_invariants.h"
#include "support/terminfo_names.h"

namespace svmenu {
namespace {

std::string bytesOf(const std::vector<KeyCapability>& keys, const std::string& name) {
  const auto at = std::find_if(keys.begin(), keys.end(), [&](const KeyCapability& key) { return key.name == name; });
  return at == keys.end() ? "<none>" : at->bytes;
}

TEST(TerminfoKeysTest, ReadsStandardAndExtendedKeyStrings) {
  const auto xterm = describeTerminal("xterm-256color").keys;
  EXPECT_EQ(bytesOf(xterm, "kf5"), "\x1b[15~");
  EXPECT_EQ(bytesOf(xterm, "kcuu1"), "\x1bOA");
  EXPECT_EQ(bytesOf(xterm, "kUP5"), "\x1b[1;5A");  // an extended name
  EXPECT_EQ(bytesOf(xterm, "kDC3"), "\x1b[3;3~");
  for (const KeyCapability& key : xterm) EXPECT_EQ(key.name[0], 'k') << key.name;

  EXPECT_EQ(bytesOf(describeTerminal("adm12").keys, "kf1"), "\x01" "1\r");
  EXPECT_EQ(bytesOf(describeTerminal("xterm-8bit").keys, "kf1"), "\x9b" "11~");
  // terminfo writes a NUL as \200; the terminal sends the NUL.
  EXPECT_EQ(bytesOf(describeTerminal("ansi.sys").keys, "kf1"), std::string("\0;", 2));

  EXPECT_TRUE(describeTerminal("no-such-terminal-type").keys.empty());
}

std::string describeStep(const DecoderStep& step) {
  return step.kind == DecoderStep::Kind::key ? "key " + escapeBytes(step.key) : "nothing";
}

std::vector<std::string> decode(const std::shared_ptr<const KeyTable>& table, Charset charset,
                                const std::string& script) {
  std::vector<std::string> out;
  for (const DecoderStep& step : runScript(script, table, charset)) out.push_back(describeStep(step));
  return out;
}

// Every key string of every terminal description, with TERM's table that
// holds it: the string gives one key or nothing, never a digit, and the
// keys typed after it are keys of their own. (Pauses shorter than the Esc
// timeout between the bytes make no difference to the decoder.)
TEST(TerminfoKeysTest, NoKeyStringOfAnyTerminalGivesADigit) {
  const std::vector<std::string> names = testing::terminfoNames();
  // ncurses-term holds the descriptions of more than a thousand terminals.
  ASSERT_GT(names.size(), 1000u) << "the terminfo database is not installed in full (ncurses-term)";
  const std::string T(1, scriptTimeout);
  std::size_t strings = 0;
  for (const std::string& name : names) {
    const std::vector<KeyCapability> keys = describeTerminal(name.c_str()).keys;
    const auto table = std::make_shared<const KeyTable>(KeyTable::fromCapabilities(keys));
    for (const KeyCapability& key : keys) {
      if (key.bytes.size() < 2 || key.name == "kmous") continue;
      ++strings;
      const std::string given = table->keyOf(key.bytes);
      const std::string alone = given.empty() ? "nothing" : "key " + escapeBytes(given);
      EXPECT_FALSE(given.size() == 1 && given[0] >= '0' && given[0] <= '9') << name << " " << key.name;
      for (const Charset charset : {Charset::utf8, Charset::eightBit}) {
        EXPECT_EQ(decode(table, charset, key.bytes + T), std::vector<std::string>{alone})
            << name << " " << key.name << " \"" << escapeBytes(key.bytes) << "\"";
        if (table->match(key.bytes + "4") != KeyTable::Match::none) continue;
        EXPECT_EQ(decode(table, charset, key.bytes + "45"), (std::vector<std::string>{alone, "key 4", "key 5"}))
            << name << " " << key.name << " \"" << escapeBytes(key.bytes) << "\"";
      }
    }
  }
  EXPECT_GT(strings, 10000u);
}

}  // namespace
}  // namespace svmenu
