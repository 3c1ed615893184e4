/*
 * Compares names and classifies values byte by byte, with the ASCII ranges written out so that the
 * locale plays no part.
 */
#include "dos/dos_names.h"

namespace svmenu {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

bool isDosPath(std::string_view value) {
  // The size test comes first, so both characters exist: "C:" passes, "C" does not.
  return (value.size() >= 2 && isAsciiLetter(value[0]) && value[1] == ':') ||
         value.find('\\') != std::string_view::npos;
}

}  // namespace svmenu
