/*
 * Reads a sequence's body from left to right in three stretches: marker, numbers, intermediates. A
 * breach clears wellFormed but does not stop the reading, so check that flag before using the
 * values.
 */
#include "ansi/csi_parameters.h"

#include <algorithm>
#include <cstddef>

namespace svmenu {

CsiParameters parseCsiParameters(std::string_view body) {
  CsiParameters p;
  std::size_t i = 0;
  if (i < body.size() && body[i] >= '<' && body[i] <= '?') p.privateMarker = body[i++];
  const std::size_t first = i;
  int current = -1;
  bool inSubParameter = false;
  const auto store = [&p](int value) {
    if (p.count == static_cast<int>(p.values.size())) {
      p.wellFormed = false;
      return;
    }
    p.values[static_cast<std::size_t>(p.count++)] = value;
  };
  for (; i < body.size() && body[i] >= 0x30; ++i) {
    const char c = body[i];
    if (c >= '0' && c <= '9') {
      // Capping at every digit keeps the multiplication within int, however long the number.
      if (!inSubParameter) current = std::min((current < 0 ? 0 : current * 10) + (c - '0'), largestParameter);
    } else if (c == ';') {
      // An empty number is stored as -1: "5;;7" gives 5, -1, 7.
      store(current);
      current = -1;
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;
      p.subParameters = true;
    } else {
      p.wellFormed = false;  // a private marker after the start
    }
  }
  // An empty body stores nothing, whereas "5;" counts two numbers, 5 and -1.
  if (i > first) store(current);
  for (; i < body.size(); ++i) {
    if (body[i] >= 0x30) p.wellFormed = false;  // a parameter after an intermediate
    p.intermediates = true;
  }
  return p;
}

}  // namespace svmenu
