#include "zero_scan.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

uint32_t bits_of(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

float float_of(uint32_t bits) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// The grid point with this index, counting from SCAN_FIRST as 0.
float sample(int index) {
  float x = SCAN_FIRST;
  for (int i = 0; i < index; ++i) x = next_abscissa(x);
  return x;
}

// Everything a scan of slope * x + intercept writes, and its sample count.
struct scan_output {
  std::string text;
  int samples;
};

scan_output scan_of(float slope, float intercept) {
  FILE *out = tmpfile();
  scan_output result;
  result.samples = scan_for_zeros_of(out, slope, intercept);
  long size = ftell(out);
  result.text.resize(size);
  rewind(out);
  size_t got = fread(&result.text[0], 1, result.text.size(), out);
  result.text.resize(got);
  fclose(out);
  return result;
}

// Nine significant digits name a float exactly.
std::string digits_of(float value) {
  char text[32];
  snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

TEST(ZeroScanGrid, DriftsAsSinglePrecisionStepsDo) {
  struct {
    int index;
    const char *digits;
  } const cases[] = {
      {0, "-10"},
      {1, "-9.98999977"},
      {939, "-0.609866142"},
      {940, "-0.599866152"},
      {1000, "0.000133585403"},
      {1999, "9.9902668"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(digits_of(sample(c.index)), c.digits) << "sample " << c.index;
  }
  EXPECT_EQ(bits_of(sample(1)), 0xC11FD70Au);
  EXPECT_EQ(bits_of(sample(940)), 0xBF1990D4u);
}

// FNV-1a, 64 bits, fed each word's four bytes from the least significant up.
const uint64_t FNV_OFFSET_BASIS = 0xCBF29CE484222325ull;
const uint64_t FNV_PRIME = 0x100000001B3ull;

uint64_t digest_word(uint64_t digest, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) {
    digest ^= (word >> shift) & 0xFFu;
    digest *= FNV_PRIME;
  }
  return digest;
}

// The whole grid as the scan walks it: every abscissa's bit pattern, each
// followed by the sign class of f there. It also counts the abscissae and
// values of f that come back from the scan's routines not rounded to single
// precision: each is compared, straight from its call, with a copy stored in
// a volatile float, which holds it as a float even with x87 math.
struct grid_digest {
  uint64_t digest;
  int samples;
  int unrounded;
};

grid_digest digest_of_the_grid() {
  grid_digest result = {FNV_OFFSET_BASIS, 0, 0};
  float x = SCAN_FIRST;
  while (x < SCAN_LIMIT) {
    volatile float y = line_value(x);
    if (!(line_value(x) == y)) ++result.unrounded;
    result.digest = digest_word(result.digest, bits_of(x));
    result.digest = digest_word(result.digest, static_cast<uint32_t>(sign_class(y)));
    ++result.samples;
    volatile float next = next_abscissa(x);
    if (!(next_abscissa(x) == next)) ++result.unrounded;
    x = next;
  }
  return result;
}

// One constant for every build: x86-64, 32-bit x86 with x87 or SSE2 math, and
// the Windows exe's. It was worked out apart from this code, with each step
// summed exactly and rounded to nearest-even single precision, by
// grid_digest.py beside this file: python3 tests/unit/grid_digest.py
TEST(ZeroScanGrid, IsTheSameOnEveryBuild) {
  grid_digest grid = digest_of_the_grid();
  EXPECT_EQ(grid.samples, 2000);
  EXPECT_EQ(grid.digest, 0xFF2B9959F4E3F121ull);
  EXPECT_EQ(grid.unrounded, 0);
}

#ifdef ZERO_FINDER_FLT_EVAL_METHOD
// A build that says how it evaluates float math (x87: 2, SSE: 0) is checked,
// so that the grid above is known to have been walked that way.
TEST(ZeroScanGrid, IsWalkedWithTheFloatMathTheBuildNames) {
  EXPECT_EQ(FLT_EVAL_METHOD, ZERO_FINDER_FLT_EVAL_METHOD);
}
#endif

TEST(ZeroScanGrid, EndsBeforeTheLimit) {
  float last = sample(1999);
  ASSERT_LT(last, SCAN_LIMIT);
  float beyond = next_abscissa(last);
  EXPECT_FLOAT_EQ(beyond, 10.000267f);
  EXPECT_GE(beyond, SCAN_LIMIT);
  EXPECT_EQ(scan_of(SLOPE, INTERCEPT).samples, 2000);
}

TEST(ZeroScanLine, ChangesSignBetweenSamples939And940) {
  EXPECT_FLOAT_EQ(line_value(sample(939)), -0.0493307f);
  EXPECT_FLOAT_EQ(line_value(sample(940)), 0.000669241f);
  EXPECT_EQ(sign_class(line_value(sample(939))), 0);
  EXPECT_EQ(sign_class(line_value(sample(940))), 1);
}

TEST(ZeroScanSignClass, IsOneOnlyAboveZero) {
  struct {
    float y;
    int32_t expected;
  } const cases[] = {
      {1.0f, 1},  {1e-45f, 1},  {INFINITY, 1}, {0.0f, 0},
      {-0.0f, 0}, {-1e-45f, 0}, {-3.0f, 0},    {NAN, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(sign_class(c.y), c.expected) << "y = " << c.y;
  }
}

TEST(ZeroScanReport, IsExactlyOneLineNamingSample940) {
  scan_output built_in = scan_of(SLOPE, INTERCEPT);
  EXPECT_EQ(built_in.text, "E' stato rilevato uno zero in: -0.599866 \n");
}

// Lines through chosen grid points show which sample a change is reported at.
TEST(ZeroScanReport, NamesTheFirstSampleOfTheNewClass) {
  float x940 = float_of(0xBF1990D4u);
  struct {
    const char *name;
    float slope, intercept;
    const char *expected;
  } const cases[] = {
      // Falling from positive to exactly zero: the zero sample is reported.
      {"falling to zero", -1.0f, x940, "E' stato rilevato uno zero in: -0.599866 \n"},
      // Rising to exactly zero stays in class 0: the next sample is reported.
      {"rising through zero", 1.0f, -x940, "E' stato rilevato uno zero in: -0.589866 \n"},
      // A change at the very last sample is still reported.
      {"change at the last sample", 1.0f, -9.99f, "E' stato rilevato uno zero in: 9.990267 \n"},
      // The change would fall at 10.000267, which is never evaluated.
      {"change beyond the limit", 1.0f, -10.0f, ""},
      // The first sample's class is never compared with anything.
      {"positive throughout", 1.0f, 20.0f, ""},
      // Zero at the first sample is class 0, so the rise after it is reported.
      {"zero at the first sample", 1.0f, 10.0f, "E' stato rilevato uno zero in: -9.990000 \n"},
  };
  for (const auto &c : cases) {
    scan_output scanned = scan_of(c.slope, c.intercept);
    EXPECT_EQ(scanned.text, c.expected) << c.name;
    EXPECT_EQ(scanned.samples, 2000) << c.name;
  }
}

}  // namespace
