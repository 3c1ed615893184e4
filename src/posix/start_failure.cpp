/*
 * Turns an errno value into one of two messages; even 0 yields illegalFunctionCall.
 */
#include "posix/start_failure.h"

#include <cerrno>

namespace svmenu {

ErrorMessage startFailureMessage(int error) {
  return (error == ENOMEM || error == EAGAIN) ? ErrorMessage::outOfMemory : ErrorMessage::illegalFunctionCall;
}

}  // namespace svmenu
