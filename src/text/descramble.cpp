/*
 * Applies the substitution to one byte at a time, each independent of its neighbours.
 */
#include "text/descramble.h"

namespace svmenu {

namespace {

char descrambleCode(std::uint8_t code) {
  using namespace scrambling;
  int shown = code;
  // Comes first: 0xB1 is above the upper threshold and would otherwise be lowered to 98, 'b'.
  if (code == markerCode) {
    shown = ' ';
  } else if (code > upperThreshold) {
    shown = code - downwardAmount;
  } else if (code < lowerThreshold) {
    shown = code + upwardAmount;
  }
  return static_cast<char>(static_cast<std::uint8_t>(shown));
}

}  // namespace

std::string descramble(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) shown.push_back(descrambleCode(static_cast<std::uint8_t>(c)));
  return shown;
}

}  // namespace svmenu
