// libFuzzer target for the key decoder: any bytes, with timeouts and report
// toggles on their marker bytes (key_decoder_invariants.h). Aborts, with the
// input shown, when a step breaks an invariant.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  if (const auto failure = svmenu::checkDecoderScript(script)) {
    std::fprintf(stderr, "key decoder: %s\n", failure->c_str());
    std::abort();
  }
  return 0;
}
