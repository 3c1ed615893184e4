// libFuzzer target for the key decoder: any bytes, with timeouts and report
// toggles on their marker bytes (key_decoder_invariants.h). The first byte
// picks the decoder: with or without a terminal's own key strings, in UTF-8
// or an 8-bit character set. Aborts, with the input shown, when a step
// breaks an invariant.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ansi/key_decoder_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const auto terminalKeys = svmenu::sampleTerminalKeys();
  const bool withTable = (data[0] & 1) != 0;
  const auto charset = (data[0] & 2) != 0 ? svmenu::Charset::eightBit : svmenu::Charset::utf8;
  const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
  if (const auto failure = svmenu::checkDecoderScript(script, withTable ? terminalKeys : nullptr, charset)) {
    std::fprintf(stderr, "key decoder: %s\n", failure->c_str());
    std::abort();
  }
  return 0;
}
