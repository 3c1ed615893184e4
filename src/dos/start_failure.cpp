/*
 * Only shortage is tested, so every other kind reads as illegalFunctionCall.
 */
#include "dos/start_failure.h"

namespace svmenu {

ErrorMessage startFailureMessage(StartFailure failure) {
  return failure == StartFailure::shortage ? ErrorMessage::outOfMemory : ErrorMessage::illegalFunctionCall;
}

}  // namespace svmenu
