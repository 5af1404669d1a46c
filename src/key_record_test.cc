/*
 * Checks how decode_key_record() turns one key record into a character or a two-part code. Most
 * tests build a record with press() and read the outcome through decoded(), which folds the
 * returned flag, the result and the pending second part into one number to compare with a plain
 * value, ext() or SKIPPED. The last test calls the decoder itself, because it needs one pending
 * variable to live across calls and take_pending_code() to empty it.
 */
#include "key_record.h"

#include <gtest/gtest.h>

namespace {

const uint32_t NUM_LOCK = 0x0020;  // lock-key bits are carried, never looked at
const uint32_t ENHANCED = 0x0100;
// Cannot clash with another outcome: a signed character lies in -128 to 127, and the two-part
// codes expected here are positive multiples of 1000.
const int SKIPPED = -1000;

// The character is unsigned here, so 0xE9 goes in as 233; the table expects it back as 233 - 256 =
// -23.
key_record press(uint16_t virtual_key, unsigned char character, uint32_t modifiers) {
  key_record record = {};
  record.key_event = true;
  record.key_down = true;
  record.virtual_key = virtual_key;
  record.character = character;
  record.modifiers = modifiers;
  return record;
}

// The result of one record, or SKIPPED; a two-part code shows as
// 1000 * its second part, so one number tells both parts.
int decoded(const key_record &record) {
  // Starts as SKIPPED, so a decoder that returned true without setting it would not pass for a
  // real code.
  int result = SKIPPED;
  int pending = NO_PENDING_CODE;
  if (!decode_key_record(record, &result, &pending)) return SKIPPED;
  if (pending == NO_PENDING_CODE) return result;
  // EXPECT, since ASSERT works only in a function that returns void; a failure is recorded and the
  // number still comes back.
  EXPECT_EQ(result, 0) << "a two-part code starts with 0";
  return 1000 * pending;
}

int ext(int second) { return 1000 * second; }

TEST(KeyRecord, DecodesPressesAsAPcKeyboardDoes) {
  struct {
    const char *name;
    key_record record;
    int expected;
  } const cases[] = {
      {"letter", press('A', 'a', 0), 'a'},
      {"Ctrl+C", press('C', 3, KEY_LEFT_CTRL), 3},
      {"Enter", press(0x0D, 13, 0), 13},
      {"high character, sign-extended", press(0xDE, 0xE9, 0), -23},
      {"Escape", press(0x1B, 27, 0), 27},
      {"Up", press(0x26, 0, ENHANCED), ext(72)},
      {"Ctrl+Left", press(0x25, 0, KEY_RIGHT_CTRL), ext(115)},
      {"Alt+Down", press(0x28, 0, KEY_LEFT_ALT), ext(160)},
      {"Home", press(0x24, 0, 0), ext(71)},
      {"Page Down", press(0x22, 0, 0), ext(81)},
      {"Delete", press(0x2E, 0, ENHANCED), ext(83)},
      {"Ctrl+Insert", press(0x2D, 0, KEY_LEFT_CTRL), ext(146)},
      {"keypad 8 with Ctrl", press(0x68, 0, KEY_LEFT_CTRL | NUM_LOCK), ext(141)},
      {"keypad centre with Ctrl", press(0x0C, 0, KEY_LEFT_CTRL), ext(143)},
      {"keypad centre alone", press(0x0C, 0, 0), SKIPPED},
      {"Alt+keypad +", press(0x6B, 0, KEY_LEFT_ALT), ext(78)},
      {"Alt+A", press('A', 0, KEY_LEFT_ALT), ext(30)},
      {"Alt+Z, right Alt", press('Z', 0, KEY_RIGHT_ALT), ext(44)},
      {"Alt+1", press('1', 0, KEY_LEFT_ALT), ext(120)},
      {"Ctrl+2", press('2', 0, KEY_LEFT_CTRL), ext(3)},
      {"Ctrl+1 has no code", press('1', 0, KEY_LEFT_CTRL), SKIPPED},
      {"Shift+Tab", press(0x09, 0, KEY_SHIFT), ext(15)},
      {"Ctrl+Enter", press(0x0D, 0, KEY_LEFT_CTRL), 10},
      {"Ctrl+Backspace", press(0x08, 0, KEY_LEFT_CTRL), 127},
      {"Alt+Escape", press(0x1B, 0, KEY_LEFT_ALT), ext(1)},
      {"Alt wins over Ctrl and Shift", press(0x70, 0, KEY_LEFT_ALT | KEY_LEFT_CTRL | KEY_SHIFT),
       ext(104)},
      {"Ctrl wins over Shift", press(0x70, 0, KEY_LEFT_CTRL | KEY_SHIFT), ext(94)},
      {"Shift alone", press(0x10, 0, KEY_SHIFT), SKIPPED},
      {"Ctrl alone", press(0x11, 0, KEY_LEFT_CTRL), SKIPPED},
      {"Alt alone", press(0x12, 0, KEY_LEFT_ALT), SKIPPED},
      {"Caps Lock", press(0x14, 0, 0), SKIPPED},
      {"Num Lock", press(0x90, 0, NUM_LOCK), SKIPPED},
      {"Scroll Lock", press(0x91, 0, 0), SKIPPED},
      {"Pause", press(0x13, 0, 0), SKIPPED},
      {"Windows key", press(0x5B, 0, 0), SKIPPED},
      {"menu key", press(0x5D, 0, 0), SKIPPED},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(decoded(c.record), c.expected) << c.name;
  }
}

TEST(KeyRecord, GivesEveryFunctionKeyItsCodeInEveryState) {
  // The order matters: the index also picks the entry in f1_codes and is the factor in the F11 and
  // F12 sums.
  const uint32_t states[] = {0, KEY_SHIFT, KEY_LEFT_CTRL, KEY_LEFT_ALT};
  // F1-F10: 59, 84, 94 and 104 upwards; F11 and F12 interleave from 133.
  const int f1_codes[] = {59, 84, 94, 104};
  for (int state = 0; state < 4; ++state) {
    for (int key = 0; key < 10; ++key) {
      // Shift+F3 is state 1 and key 2: 0x72 must give 84 + 2 = 86, seen here as 86000.
      EXPECT_EQ(decoded(press(0x70 + key, 0, states[state])), ext(f1_codes[state] + key))
          << "F" << key + 1 << " in state " << state;
    }
    // The codes do not run on from F10, which is 68 when plain: F11 goes 133, 135, 137, 139
    // through the states.
    EXPECT_EQ(decoded(press(0x7A, 0, states[state])), ext(133 + 2 * state)) << "F11 " << state;
    EXPECT_EQ(decoded(press(0x7B, 0, states[state])), ext(134 + 2 * state)) << "F12 " << state;
  }
}

// Other tests decode the same letter and F1 when pressed, so key_down alone accounts for their
// being skipped here.
TEST(KeyRecord, SkipsReleasesAndOtherRecords) {
  key_record release = press('A', 'a', 0);
  release.key_down = false;
  key_record function_release = press(0x70, 0, 0);
  function_release.key_down = false;
  key_record mouse = {};
  mouse.key_event = false;
  EXPECT_EQ(decoded(release), SKIPPED);
  EXPECT_EQ(decoded(function_release), SKIPPED);
  EXPECT_EQ(decoded(mouse), SKIPPED);
}

TEST(KeyRecord, KeepsTheSecondPartForTheNextWait) {
  int pending = NO_PENDING_CODE;
  int result = SKIPPED;
  ASSERT_TRUE(decode_key_record(press(0x70, 0, 0), &result, &pending));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(take_pending_code(&pending), 59);
  // The first take must empty the variable, or the next wait would get the same second part again.
  EXPECT_EQ(take_pending_code(&pending), NO_PENDING_CODE);

  // A one-part code or a character leaves nothing behind.
  ASSERT_TRUE(decode_key_record(press(0x0D, 0, KEY_LEFT_CTRL), &result, &pending));
  // The result still held 0 from F1, so 10 shows that this call wrote it.
  EXPECT_EQ(result, 10);
  EXPECT_EQ(take_pending_code(&pending), NO_PENDING_CODE);
}

}  // namespace
