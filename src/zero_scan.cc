#include "zero_scan.h"

#include <float.h>

// The reported abscissa depends on each step being rounded to single
// precision, once. On the x87 unit (FLT_EVAL_METHOD 2) float and double
// expressions are evaluated in its 80-bit registers, and g++ keeps that excess
// precision across casts, assignments and returns. A store to a volatile float
// is an access the compiler must make as written, so it rounds the value to
// single precision at that point, straight from the wider result. Where float
// math is evaluated in its own type (FLT_EVAL_METHOD 0, as with SSE), the casts
// round by themselves and the store would only cost time.
static float rounded_to_single(double value) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  return static_cast<float>(value);
#else
  volatile float stored = value;
  return stored;
#endif
}

float line_value_of(float slope, float intercept, float x) {
  return rounded_to_single(slope * x + intercept);
}

float line_value(float x) { return line_value_of(SLOPE, INTERCEPT, x); }

int32_t sign_class(float y) { return y > SIGN_THRESHOLD ? 1 : 0; }

float next_abscissa(float x) { return rounded_to_single(static_cast<double>(x) + SCAN_STEP); }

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
