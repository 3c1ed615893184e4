#pragma once
// Writing all of a text to a file descriptor: a terminal, a pipe or a file.
#include <string_view>

namespace svmenu {

// Writes all of `bytes` to fd in one write() where the file takes them at
// once, retrying after EINTR and waiting for room after EAGAIN. Nothing is
// written for an empty text. False when the file refuses them (a closed pipe,
// a terminal that hung up): the rest is dropped.
bool writeAll(int fd, std::string_view bytes);

}  // namespace svmenu
