#include "key_record.h"

#include <gtest/gtest.h>

#include "key_record_cases.h"

namespace {

// The result of one record, or SKIPPED; a two-part code shows as
// 1000 * its second part, so one number tells both parts.
int decoded(const key_record &record) {
  int result = SKIPPED;
  int pending = NO_PENDING_CODE;
  if (!decode_key_record(record, &result, &pending)) return SKIPPED;
  if (pending == NO_PENDING_CODE) return result;
  EXPECT_EQ(result, 0) << "a two-part code starts with 0";
  return 1000 * pending;
}

// Releases and records that are not a key's are rows of the table too.
TEST(KeyRecord, DecodesPressesAsAPcKeyboardDoes) {
  for (const key_record_case &c : KEY_RECORD_CASES) {
    EXPECT_EQ(decoded(c.record), c.expected) << c.name;
  }
}

TEST(KeyRecord, GivesEveryFunctionKeyItsCodeInEveryState) {
  const uint32_t states[] = {0, KEY_SHIFT, KEY_LEFT_CTRL, KEY_LEFT_ALT};
  // F1-F10: 59, 84, 94 and 104 upwards; F11 and F12 interleave from 133.
  const int f1_codes[] = {59, 84, 94, 104};
  for (int state = 0; state < 4; ++state) {
    for (int key = 0; key < 10; ++key) {
      EXPECT_EQ(decoded(press(0x70 + key, 0, states[state])), ext(f1_codes[state] + key))
          << "F" << key + 1 << " in state " << state;
    }
    EXPECT_EQ(decoded(press(0x7A, 0, states[state])), ext(133 + 2 * state)) << "F11 " << state;
    EXPECT_EQ(decoded(press(0x7B, 0, states[state])), ext(134 + 2 * state)) << "F12 " << state;
  }
}

TEST(KeyRecord, KeepsTheSecondPartForTheNextWait) {
  int pending = NO_PENDING_CODE;
  int result = SKIPPED;
  ASSERT_TRUE(decode_key_record(press(0x70, 0, 0), &result, &pending));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(take_pending_code(&pending), 59);
  EXPECT_EQ(take_pending_code(&pending), NO_PENDING_CODE);

  // A one-part code or a character leaves nothing behind.
  ASSERT_TRUE(decode_key_record(press(0x0D, 0, KEY_LEFT_CTRL), &result, &pending));
  EXPECT_EQ(result, 10);
  EXPECT_EQ(take_pending_code(&pending), NO_PENDING_CODE);
}

}  // namespace
