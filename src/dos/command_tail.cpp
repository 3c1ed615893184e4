/*
 * Guards the length limit: 124 bytes pass, 125 throw, an empty command passes.
 */
#include "dos/command_tail.h"

#include "base/fatal_error.h"

namespace svmenu {

void requireCommandFits(std::string_view command) {
  if (command.size() > longestCommand) throw FatalError(ErrorMessage::illegalFunctionCall, Place::commandTail);
}

}  // namespace svmenu
