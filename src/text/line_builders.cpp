#include "text/line_builders.h"

#include <limits>
#include <optional>

#include "base/fatal_error.h"

namespace svmenu {

namespace {

constexpr char topLeft = '\xC9';      // 201
constexpr char topRight = '\xBB';     // 187
constexpr char bottomLeft = '\xC8';   // 200
constexpr char bottomRight = '\xBC';  // 188
constexpr char horizontal = '\xCD';   // 205

bool fitsInt16(long value) {
  return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

std::string frameEdge(std::int16_t width, std::int16_t inset, char left, char right, Place place) {
  // Subtracted as long, since two 16-bit operands can leave the 16-bit range: 32767 - (-1) is
  // 32768, which the next check must see unwrapped. A run of 0 passes and gives two bare corners.
  const long run = static_cast<long>(width) - inset;
  if (run < 0 || !fitsInt16(run)) throw FatalError(ErrorMessage::illegalFunctionCall, place);
  std::string edge(static_cast<std::size_t>(run) + 2, horizontal);
  edge.front() = left;
  edge.back() = right;
  return edge;
}

// 2 * centre rounded to the nearest whole number, a half away from zero, in
// integers: the program needs no maths library for its one rounding. For a
// centre on a whole or half column the product is whole already. Nothing for
// a centre whose count could never fit in 16 bits (or one that is no number).
std::optional<long> twiceRounded(double centre) {
  const double twice = centre * 2.0;
  if (!(twice > -1e15 && twice < 1e15)) return std::nullopt;
  long whole = static_cast<long>(twice);                     // toward zero
  const double rest = twice - static_cast<double>(whole);   // exact: the fraction of twice
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return whole;
}

}  // namespace

std::int16_t blanksBefore(std::size_t length, double centre) {
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    throw FatalError(ErrorMessage::illegalFunctionCall, Place::blanksBefore);
  // Worked in halves so that no floating-point rounding mode is involved:
  // twice = 2x = 2 * centre - length, exact for every centre on a half column.
  const std::optional<long> twiceCentre = twiceRounded(centre);
  if (!twiceCentre) throw FatalError(ErrorMessage::illegalFunctionCall, Place::blanksBefore);
  const long twice = *twiceCentre - static_cast<long>(length);
  long count;
  if (twice % 2 == 0) {
    count = twice / 2;
  } else {
    const long below = (twice - 1) / 2;  // exact: twice - 1 is even
    count = (below % 2 == 0) ? below : below + 1;
  }
  if (!fitsInt16(count)) throw FatalError(ErrorMessage::illegalFunctionCall, Place::blanksBefore);
  return static_cast<std::int16_t>(count);
}

std::string centerLine(std::string_view text) {
  const std::int16_t blanks = blanksBefore(text.size(), 40.0);
  // A negative count cast to size_t would ask for an enormous string.
  if (blanks < 0) throw FatalError(ErrorMessage::illegalFunctionCall, Place::centerLine);
  std::string line(static_cast<std::size_t>(blanks), ' ');
  line.append(text);
  return line;
}

std::int16_t centerColumn(std::string_view text, double centre) { return blanksBefore(text.size(), centre); }

std::string frameTop(std::int16_t width, std::int16_t inset) {
  return frameEdge(width, inset, topLeft, topRight, Place::frameTop);
}

std::string frameBottom(std::int16_t width, std::int16_t inset) {
  return frameEdge(width, inset, bottomLeft, bottomRight, Place::frameBottom);
}

}  // namespace svmenu
