#pragma once
// The parameters of a control sequence (ECMA-48): what lies between CSI (or
// SS3) and the final byte, read as numbers.
//
//   [private marker] number ; number ; ... [intermediates]
//
// A private marker is one of < = > ? at the start. A number may carry
// sub-parameters after a colon (kitty's alternate keys: 53:37), which are
// noted but not kept. An empty number is left empty (-1), so that each
// reader may give it its own default. Numbers past largestParameter are
// held at it; more than four numbers, a marker after the start or a
// parameter after an intermediate make the whole ill-formed.
#include <array>
#include <string_view>

namespace svmenu {

inline constexpr int largestParameter = 99999;

struct CsiParameters {
  bool wellFormed = true;
  char privateMarker = 0;
  std::array<int, 4> values{-1, -1, -1, -1};  // -1: left empty
  int count = 0;
  bool subParameters = false;
  bool intermediates = false;

  // The number at `index`, or `fallback` when it is missing or empty.
  int value(int index, int fallback) const {
    return index < count && values[index] >= 0 ? values[index] : fallback;
  }
};

CsiParameters parseCsiParameters(std::string_view body);

}  // namespace svmenu
