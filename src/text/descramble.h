#pragma once
// The character substitution that turns a banner line's stored form into the
// text shown on the screen. Codes are compared as unsigned 8-bit numbers.
//
// For each character, in this order:
//   - the marker code stands for a blank;
//   - a code strictly above the upper threshold is lowered by the downward
//     amount, and the lowered code is not looked at again;
//   - a code strictly below the lower threshold is raised by the upward amount;
//   - any other code, a threshold itself included, is kept.
#include <cstdint>
#include <string>
#include <string_view>

namespace svmenu {

namespace scrambling {
inline constexpr std::uint8_t markerCode = 0xB1;
inline constexpr std::uint8_t upperThreshold = 0x74;  // 't'
inline constexpr int downwardAmount = 79;
inline constexpr std::uint8_t lowerThreshold = 0x41;  // 'A'
inline constexpr int upwardAmount = 61;

// Every code 0 to 255 must come out as a code 0 to 255.
static_assert(lowerThreshold < upperThreshold);
static_assert(downwardAmount >= 0 && upwardAmount >= 0);
static_assert(upperThreshold + 1 - downwardAmount >= 0, "a lowered code would go below 0");
static_assert(lowerThreshold - 1 + upwardAmount <= 255, "a raised code would go above 255");
}  // namespace scrambling

// The display form of a stored text: a new text of the same length.
std::string descramble(std::string_view text);

}  // namespace svmenu
