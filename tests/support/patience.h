// Test support: the clock the helpers' patiences are measured on, in
// milliseconds, and a pause.
#ifndef ZERO_FINDER_PATIENCE_H_
#define ZERO_FINDER_PATIENCE_H_

#include <time.h>

inline long now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

inline void sleep_ms(int ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

#endif  // ZERO_FINDER_PATIENCE_H_
