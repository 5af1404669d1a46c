// The sign-change scan of f(x) = 5x + 3 over the grid from -10 towards 10.
// scan_for_zeros() writes one report line to standard output for every sample
// whose sign class differs from that of the sample before it.
#ifndef ZERO_FINDER_ZERO_SCAN_H_
#define ZERO_FINDER_ZERO_SCAN_H_

#include <stdint.h>
#include <stdio.h>

const float SCAN_FIRST = -10.0f;
const float SCAN_LIMIT = 10.0f;  // exclusive
const double SCAN_STEP = 0.01;   // double on purpose: each step is rounded back to float
const float SLOPE = 5.0f;
const float INTERCEPT = 3.0f;
const float SIGN_THRESHOLD = 0.0f;
const int32_t NO_CLASS = -1;
constexpr char ZERO_REPORT_FORMAT[] = "E' stato rilevato uno zero in: %f \n";

// slope * x + intercept, rounded to single precision.
float line_value_of(float slope, float intercept, float x);

// SLOPE * x + INTERCEPT, rounded to single precision.
float line_value(float x);

// 1 when y is greater than zero; 0 for zero, negative values and NaN.
int32_t sign_class(float y);

// The grid point after x: x + SCAN_STEP summed in double, rounded once to float.
float next_abscissa(float x);

// Scans slope * x + intercept over the whole grid, writing a report line to out
// for each change of sign class, and returns the number of samples evaluated.
// Write errors are ignored.
int scan_for_zeros_of(FILE *out, float slope, float intercept);

// Scans the built-in function, reporting to standard output.
void scan_for_zeros();

#endif  // ZERO_FINDER_ZERO_SCAN_H_
