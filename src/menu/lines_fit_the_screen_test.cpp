// Every line the menu writes outside its designed screens starts at column 1
// of an 80-column screen: one that reached past column 80 would wrap, and
// its last word would stand alone on the next row.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "console/screen.h"
#include "menu/launch_job.h"

namespace svmenu {
namespace {

TEST(LinesFitTheScreen, NoLineTheMenuWritesReachesPastColumn80) {
  std::vector<std::string> lines = {
      std::string(setupFailedLine),
      std::string(copyStoppedLine),
      std::string(lockTakenLine),
      std::string(changeableFilesLine),
      std::string(openFilesLine),
      toolFailedLine(0),
      toolFailedLine(255),
      toolFailedLine(INT_MAX),
      toolFailedLine(INT_MIN),
  };
  for (const ErrorMessage message : {ErrorMessage::illegalFunctionCall, ErrorMessage::outOfMemory,
                                     ErrorMessage::pathFileAccessError, ErrorMessage::pathNotFound,
                                     ErrorMessage::outOfData}) {
    lines.push_back(reportLine(FatalError(message, Place::startInterpreter)));
  }

  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), static_cast<std::size_t>(screenColumns)) << '"' << line << "\" is " << line.size();
  }
}

}  // namespace
}  // namespace svmenu
