/*
 * Sorts the errno of a failed start into shortage or other.
 */
#include "posix/start_failure.h"

#include <cerrno>

namespace svmenu {

StartFailure startFailureOf(int error) {
  return (error == ENOMEM || error == EAGAIN) ? StartFailure::shortage : StartFailure::other;
}

}  // namespace svmenu
