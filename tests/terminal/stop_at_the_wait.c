/* A library that one terminal test loads into the program (LD_PRELOAD), to
   land a SIGTSTP at a point that no system call marks: in the program's
   first pselect(), just before the call itself, once the file named in
   ZERO_FINDER_STOP_WHEN exists. As it loads, it creates the file named in
   ZERO_FINDER_LOADED_MARK, so that the test knows it is there (a static
   program loads none). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

__attribute__((constructor)) static void mark_loaded(void) {
  const char *mark = getenv("ZERO_FINDER_LOADED_MARK");
  if (mark != NULL) close(open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
}

typedef int pselect_call(int, fd_set *, fd_set *, fd_set *, const struct timespec *,
                         const sigset_t *);

int pselect(int count, fd_set *input, fd_set *output, fd_set *errors,
            const struct timespec *timeout, const sigset_t *mask) {
  static int calls = 0;
  const char *when = getenv("ZERO_FINDER_STOP_WHEN");
  if (++calls == 1 && when != NULL) {
    struct timespec pause = {0, 2000000};
    while (access(when, F_OK) != 0) nanosleep(&pause, NULL);
    raise(SIGTSTP);
  }
  void *symbol = dlsym(RTLD_NEXT, "pselect");
  pselect_call *next;
  memcpy(&next, &symbol, sizeof next); /* ISO C converts no object pointer to a function's */
  return next(count, input, output, errors, timeout, mask);
}
