#include "zero_scan.h"

#include <float.h>

// The reported abscissa depends on every step being rounded to single
// precision. x87 arithmetic keeps excess precision in registers, so a 32-bit
// x86 build must do its float math in SSE registers (-msse2 -mfpmath=sse).
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "float arithmetic must be evaluated in its own precision (use -msse2 -mfpmath=sse on x86)"
#endif

float line_value_of(float slope, float intercept, float x) { return slope * x + intercept; }

float line_value(float x) { return line_value_of(SLOPE, INTERCEPT, x); }

int32_t sign_class(float y) { return y > SIGN_THRESHOLD ? 1 : 0; }

float next_abscissa(float x) { return static_cast<float>(static_cast<double>(x) + SCAN_STEP); }

int scan_for_zeros_of(FILE *out, float slope, float intercept) {
  int samples = 0;
  int32_t previous_class = NO_CLASS;
  for (float x = SCAN_FIRST; x < SCAN_LIMIT; x = next_abscissa(x)) {
    int32_t current_class = sign_class(line_value_of(slope, intercept, x));
    if (previous_class != NO_CLASS && previous_class != current_class) {
      fprintf(out, ZERO_REPORT_FORMAT, static_cast<double>(x));
    }
    previous_class = current_class;
    ++samples;
  }
  return samples;
}

void scan_for_zeros() { scan_for_zeros_of(stdout, SLOPE, INTERCEPT); }
