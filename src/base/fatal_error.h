#pragma once
// The one error the program knows: an operation failed and the run ends.
//
// Every operation that can fail throws FatalError with one of the five DOS
// messages and the place of the operation. The program's entry catches it,
// writes the report through the console and ends with exit status 1.
//
// The place is shown as two groups of four hexadecimal digits, SSSS:OOOO.
// SSSS names the subsystem and OOOO the operation inside it; the pair is
// fixed for an operation, so a report read off a screen points a maintainer
// at one function. The table of places is the enum Place below; numbers
// are never reused.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace svmenu {

enum class ErrorMessage {
  illegalFunctionCall,
  outOfMemory,
  pathFileAccessError,
  pathNotFound,
  outOfData,
};

std::string_view messageText(ErrorMessage message);

// Segment (high 16 bits): 0x0C00 the program as a whole, 0x0C01 console, 0x0C02 text, 0x0C03 menu,
// 0x0C04 DOS services. Offset (low 16 bits): the operation.
enum class Place : std::uint32_t {
  // the program as a whole
  memory = 0x0C00'0001,      // an allocation failed anywhere
  signals = 0x0C00'0002,     // the menu's signal actions or mask could not be set or put back
  faultGuard = 0x0C00'0003,  // the handlers that give the terminal back after a crash could not be set
  // console
  setColors = 0x0C01'0001,
  locate = 0x0C01'0002,
  // text
  centerLine = 0x0C02'0001,
  frameTop = 0x0C02'0002,
  frameBottom = 0x0C02'0003,
  blanksBefore = 0x0C02'0004,
  // menu
  readEntry = 0x0C03'0001,
  entryLeader = 0x0C03'0002,
  // DOS services
  changeDirectory = 0x0C04'0001,
  commandTail = 0x0C04'0002,
  startInterpreter = 0x0C04'0003,
};

// "SSSS:OOOO" in upper-case hexadecimal.
std::string placeText(Place place);

class FatalError : public std::exception {
public:
  // `hostDetail` is what the host can tell besides the DOS message, in its
  // own words: the host path that was looked for and the setting that named
  // it, say. It never reaches the report on the screen, which stays as the
  // DOS program wrote it; it goes to the log and, once the terminal is given
  // back, to standard error. Empty when the host has nothing to add.
  FatalError(ErrorMessage message, Place place, std::string hostDetail = {});

  ErrorMessage message() const noexcept { return message_; }
  Place place() const noexcept { return place_; }
  const std::string& hostDetail() const noexcept { return hostDetail_; }
  const char* what() const noexcept override;

private:
  ErrorMessage message_;
  Place place_;
  std::string hostDetail_;
  std::string what_;
};

// The report's one line: message, " in module SVMENU   at address SSSS:OOOO".
std::string reportLine(const FatalError& error);

}  // namespace svmenu
