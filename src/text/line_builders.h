#pragma once
// Builders of centred lines and frame edges. They only compute; the screens
// write their results. Counts and columns are 16-bit signed numbers, as the
// PC program kept them.
#include <cstdint>
#include <string>
#include <string_view>

namespace svmenu {

// How many blanks go before a text of this length, written from column 1, so
// that it stands centred on the centre column: centre - length / 2, rounded
// to the nearest whole number with a half going to the even neighbour (27.5
// gives 28, 26.5 gives 26); negative for long texts (82 characters or more
// on centre 40). Fails with "Illegal function call" when the length or the
// result does not fit in 16 bits.
std::int16_t blanksBefore(std::size_t length, double centre);

// The text behind blanksBefore(its length, 40) blanks: written from column 1
// it stands centred on the 80-column line. A negative count (82 characters or
// more) fails with "Illegal function call".
std::string centerLine(std::string_view text);

// blanksBefore itself, used as the column of the text's first character: one
// column left of where centerLine puts the same text.
std::int16_t centerColumn(std::string_view text, double centre);

// Double-line frame edges: a corner, width - inset times code 205, a corner.
// A negative run length fails with "Illegal function call".
std::string frameTop(std::int16_t width, std::int16_t inset);
std::string frameBottom(std::int16_t width, std::int16_t inset);

}  // namespace svmenu
