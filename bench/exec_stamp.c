/* The benchmark's stand-in for the backup tool: the first thing it does is
 * read the monotonic clock, the one the benchmark's own clock reads, and
 * write the reading (nanoseconds) into the file that SVBENCH_STAMP names.
 * That is the moment the tool was started. It is linked statically and uses
 * nothing else, so that its own start adds as little as it can to a job's
 * start and to the floor it is compared with. Ends with status 0. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char *path = getenv("SVBENCH_STAMP");
  if (path == NULL) return 0;
  char text[32];
  const int length = snprintf(text, sizeof text, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 1;
  const int written = (int)write(fd, text, (size_t)length);
  close(fd);
  return written == length ? 0 : 1;
}
