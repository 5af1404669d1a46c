// The console record decoder fed arbitrary records, one wait after another as
// the Windows key wait runs them: a wait that starts with a second part
// pending returns it; any other wait decodes records until one ends it. Byte
// 0 of the input is the pending state the first wait starts with (0 for
// none), and each following 8 bytes are one record.
#include <limits.h>
#include <stdint.h>

#include "fuzz_check.h"
#include "key_record.h"
#include "key_record_bytes.h"

namespace {

// The second part of a two-part code is a byte, and never 0, which would
// read as the start of another extended key.
bool is_second_part(int code) { return code >= 1 && code <= 255; }

void check_pending_state(int pending) {
  fuzz_check(pending == NO_PENDING_CODE || is_second_part(pending),
             "the pending state is NO_PENDING_CODE or a second part");
}

// One record, with no code pending, as the wait decodes it; true when the
// record ends the wait.
bool decode_checked(const key_record &record, int *result, int *pending) {
  bool press = record.key_event && record.key_down;
  *result = INT_MIN;  // no result the wait may return
  bool ends = decode_key_record(record, result, pending);
  check_pending_state(*pending);
  if (!press) fuzz_check(!ends, "non-key records and releases are skipped");
  if (!ends) {
    fuzz_check(*pending == NO_PENDING_CODE, "a skipped record leaves nothing pending");
    return false;
  }
  fuzz_check(*result >= -128 && *result <= 127, "the result is a sign-extended byte");
  fuzz_check((*result == 0) == (*pending != NO_PENDING_CODE),
             "a result of 0, and only 0, leaves a second part pending");
  if (record.character != 0) {
    fuzz_check(*result == static_cast<signed char>(record.character),
               "a press with a character ends the wait with it");
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // Heap blocks of exactly their size, so that AddressSanitizer stops a
  // decoder that reads or writes past what it was given.
  int *pending = new int(data[0] == 0 ? NO_PENDING_CODE : data[0]);
  int *result = new int(0);
  key_record *record = new key_record;
  size_t at = 1;
  for (;;) {
    if (*pending != NO_PENDING_CODE) {
      int held = *pending;
      fuzz_check(take_pending_code(pending) == held, "a wait returns the pending second part");
      fuzz_check(*pending == NO_PENDING_CODE, "taking the second part clears it");
      continue;
    }
    bool ended = false;
    while (!ended && size - at >= static_cast<size_t>(KEY_RECORD_BYTES)) {
      *record = record_from_bytes(data + at);
      at += KEY_RECORD_BYTES;
      ended = decode_checked(*record, result, pending);
    }
    if (!ended) break;  // out of records: the wait would block
  }
  delete record;
  delete result;
  delete pending;
  return 0;
}
