#include "console/key_decoder.h"

namespace svmenu {

// Stand-in: every byte is a key of its own.
DecoderStep KeyDecoder::push(std::uint8_t byte) {
  return DecoderStep{DecoderStep::Kind::key, std::string(1, static_cast<char>(byte)), {0, 0}};
}

DecoderStep KeyDecoder::timeout() { return DecoderStep{DecoderStep::Kind::nothing, {}, {0, 0}}; }

}  // namespace svmenu
