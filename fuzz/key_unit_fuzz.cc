// The terminal byte decoder fed an arbitrary byte stream as the key wait's
// read loop feeds it: one byte at a time while the decoder wants more, with
// the end of the input standing for the quiet gap after the last byte. The
// stream is read as one key after another until it is used up.
#include <stdint.h>
#include <string.h>

#include "fuzz_check.h"
#include "key_unit.h"

namespace {

// The decoder sees each prefix in a heap block of exactly that size, so that
// AddressSanitizer stops any read past the bytes read so far.
bool wants_more(const uint8_t *bytes, int count) {
  unsigned char *copy = new unsigned char[count];
  memcpy(copy, bytes, count);
  bool more = key_unit_wants_more(copy, count);
  delete[] copy;
  return more;
}

int value(const uint8_t *bytes, int count) {
  unsigned char *copy = new unsigned char[count];
  memcpy(copy, bytes, count);
  int result = key_unit_value(copy, count);
  delete[] copy;
  return result;
}

// The key wait's result for a key read as these bytes: the first byte
// sign-extended, 27 for a lone Escape, 0 for an escape sequence.
void check_value(const uint8_t *bytes, int count, int result) {
  fuzz_check(result >= -128 && result <= 127, "the result is a sign-extended byte");
  if (bytes[0] != KEY_ESCAPE) {
    fuzz_check(result == static_cast<signed char>(bytes[0]), "a key is its first byte");
  } else if (count == 1) {
    fuzz_check(result == KEY_ESCAPE, "a lone Escape is 27");
  } else {
    fuzz_check(result == 0, "an escape sequence is an extended key");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  size_t at = 0;
  while (at < size) {
    const uint8_t *key = data + at;
    size_t available = size - at;
    int count = 1;  // the read loop blocks for the first byte, then polls within the gap
    while (wants_more(key, count)) {
      fuzz_check(count < KEY_UNIT_MAX, "a key is never longer than KEY_UNIT_MAX bytes");
      if (static_cast<size_t>(count) == available) break;  // the gap: no byte follows
      ++count;
    }
    check_value(key, count, value(key, count));
    at += count;
  }
  return 0;
}
