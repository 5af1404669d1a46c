// The fuzz targets' checks: a broken property aborts, and libFuzzer keeps the
// input that broke it.
#ifndef ZERO_FINDER_FUZZ_CHECK_H_
#define ZERO_FINDER_FUZZ_CHECK_H_

#include <stdio.h>
#include <stdlib.h>

inline void fuzz_check(bool holds, const char *property) {
  if (holds) return;
  fprintf(stderr, "broken: %s\n", property);
  abort();
}

#endif  // ZERO_FINDER_FUZZ_CHECK_H_
