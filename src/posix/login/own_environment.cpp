#include "posix/login/own_environment.h"

#include <stdlib.h>


#include "base/fatal_error.h"
#include "posix/environment.h"

namespace svmenu {

void takeLibraryPathsFromJob(const std::vector<std::string>& jobEnvironment) {
  for (const char* name : libraryPathNames) {
    const std::optional<std::string> value = firstValue(jobEnvironment, name);
    // Every entry of the name goes, so that no later duplicate is read.
    while (::getenv(name) != nullptr) {
      if (::unsetenv(name) != 0) throw FatalError(ErrorMessage::outOfMemory, Place::memory);
    }
    if (value && ::setenv(name, value->c_str(), 1) != 0) throw FatalError(ErrorMessage::outOfMemory, Place::memory);
  }
}

}  // namespace svmenu
