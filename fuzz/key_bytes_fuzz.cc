// The terminal byte decoder fed an arbitrary byte stream as the key wait's
// read loop feeds it: one byte at a time while the decoder wants more, with
// the end of the input standing for the quiet gap after the last byte. The
// stream is read as one key after another until it is used up.
#include <sanitizer/asan_interface.h>
#include <stdint.h>
#include <string.h>

#include "fuzz_check.h"
#include "key_bytes.h"

namespace {

// The decoder sees the bytes read so far in a window with poisoned memory on
// both sides, so that AddressSanitizer stops any read outside them. (A heap
// copy of each prefix would do the same, at the cost of one allocation per
// byte fed.)
alignas(8) unsigned char arena[3 * KEY_BYTES_MAX];
unsigned char *const window = arena + KEY_BYTES_MAX;

const unsigned char *exact_copy(const uint8_t *bytes, int count) {
  ASAN_UNPOISON_MEMORY_REGION(arena, sizeof arena);
  memcpy(window, bytes, count);
  ASAN_POISON_MEMORY_REGION(arena, window - arena);
  ASAN_POISON_MEMORY_REGION(window + count, arena + sizeof arena - (window + count));
  return window;
}

bool wants_more(const uint8_t *bytes, int count) {
  return key_bytes_wants_more(exact_copy(bytes, count), count);
}

int value(const uint8_t *bytes, int count) {
  return key_bytes_value(exact_copy(bytes, count), count);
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
      fuzz_check(count < KEY_BYTES_MAX, "a key is never longer than KEY_BYTES_MAX bytes");
      if (static_cast<size_t>(count) == available) break;  // the gap: no byte follows
      ++count;
    }
    check_value(key, count, value(key, count));
    at += count;
  }
  return 0;
}
