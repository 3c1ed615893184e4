/*
 * Builds the texts of a fatal error: the constructor joins message and place once for what(), and
 * reportLine words the same pair for the screen.
 */
#include "base/fatal_error.h"

#include <cstdio>
#include <utility>

namespace svmenu {

std::string_view messageText(ErrorMessage message) {
  switch (message) {
    case ErrorMessage::illegalFunctionCall: return "Illegal function call";
    case ErrorMessage::outOfMemory: return "Out of memory";
    case ErrorMessage::pathFileAccessError: return "Path/File access error";
    case ErrorMessage::pathNotFound: return "Path not found";
    case ErrorMessage::outOfData: return "Out of DATA";
  }
  // Reached only by a value outside the enum, since every enumerator returns above.
  return "Illegal function call";
}

std::string placeText(Place place) {
  const auto value = static_cast<std::uint32_t>(place);
  // Nine characters, as in "0C04:0003", and the terminating null.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(value >> 16),
                static_cast<unsigned>(value & 0xFFFFu));
  return text;
}

FatalError::FatalError(ErrorMessage message, Place place, std::string hostDetail)
    : message_(message),
      place_(place),
      hostDetail_(std::move(hostDetail)),
      what_(std::string(messageText(message)) + " at " + placeText(place)) {}

const char* FatalError::what() const noexcept { return what_.c_str(); }

std::string reportLine(const FatalError& error) {
  std::string module = "SVMENU";
  // Six letters padded to eight, so with the next text's own space three blanks precede "at".
  module.resize(8, ' ');
  return std::string(messageText(error.message())) + " in " + "module " + module + " at address " +
         placeText(error.place());
}

}  // namespace svmenu
