#pragma once
// The notation of the key decoder's tests: scripts of bytes, timeouts and
// report toggles (key_decoder_invariants.h), their results as text, and the
// checks of a table of cases, plain or with a terminal's own key strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/key_decoder.h"
#include "ansi/key_decoder_invariants.h"

// In a namespace of their own, where the tests that use them are too: the
// names are short and `ext` is also the key table's.
namespace svmenu::key_decoder_cases {

// Script pieces (see key_decoder_invariants.h): T is a timeout, R toggles
// whether a cursor report is expected.
inline const std::string T(1, scriptTimeout);
inline const std::string R(1, scriptToggleReport);

inline std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
inline std::string times(int n, const std::string& piece) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// One result as text: "key <bytes>", "nothing" or "report row,column".
inline std::string describe(const DecoderStep& step) {
  switch (step.kind) {
    case DecoderStep::Kind::incomplete: return "incomplete";
    case DecoderStep::Kind::nothing: return "nothing";
    case DecoderStep::Kind::key: return "key " + escapeBytes(step.key);
    case DecoderStep::Kind::cursorReport:
      return "report " + std::to_string(step.report.row) + "," + std::to_string(step.report.column);
  }
  return "?";
}

inline std::vector<std::string> describe(const DecoderSteps& steps) {
  std::vector<std::string> out;
  for (const DecoderStep& step : steps) out.push_back(describe(step));
  return out;
}

inline std::vector<std::string> outcomes(const std::string& script) { return describe(runScript(script)); }

inline std::string key(const std::string& text) { return "key " + escapeBytes(text); }
inline const std::string N = "nothing";
inline std::string report(int row, int column) { return "report " + std::to_string(row) + "," + std::to_string(column); }

// A sequence that must give exactly one key and nothing else.
struct KeyCase {
  std::string input;
  std::string key;
};

inline void expectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(outcomes(c.input), std::vector<std::string>{key(c.key)}) << "input \"" << escapeBytes(c.input) << "\"";
  }
}

// A script and every result it must give, in order.
struct ScriptCase {
  std::string script;
  std::vector<std::string> results;
};

inline void expectScripts(const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    EXPECT_EQ(outcomes(c.script), c.results) << "input \"" << escapeBytes(c.script) << "\"";
  }
}

inline const std::string csi = "\x1b[";
inline const std::string ss3 = "\x1bO";

inline std::vector<std::string> outcomesIn(Charset charset, const std::string& script) {
  return describe(runScript(script, nullptr, charset));
}

inline std::vector<std::string> outcomesWith(const std::string& script, Charset charset = Charset::utf8) {
  return describe(runScript(script, sampleTerminalKeys(), charset));
}

inline void expectScriptsWith(const std::vector<ScriptCase>& cases, Charset charset = Charset::utf8) {
  for (const ScriptCase& c : cases) {
    EXPECT_EQ(outcomesWith(c.script, charset), c.results) << "input \"" << escapeBytes(c.script) << "\"";
  }
}

}  // namespace svmenu::key_decoder_cases
