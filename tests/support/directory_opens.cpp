#include "support/directory_opens.h"

#include <sys/inotify.h>

#include <gtest/gtest.h>

namespace svmenu::testing {

DirectoryOpens::DirectoryOpens(const std::filesystem::path& directory)
    : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  // IN_ONLYDIR: the path must be a directory; IN_OPEN on a directory is
  // reported for the directory itself, without a name.
  if (!watch_ || ::inotify_add_watch(watch_.get(), directory.c_str(), IN_OPEN | IN_ONLYDIR) < 0)
    ADD_FAILURE() << "cannot watch " << directory;
}

int DirectoryOpens::count() const {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(watch_.get(), buffer, sizeof buffer);
    if (got <= 0) break;
    for (const char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if ((event->mask & IN_OPEN) != 0 && event->len == 0) ++seen_;
      at += sizeof(inotify_event) + event->len;
    }
  }
  return seen_;
}

}  // namespace svmenu::testing
