// Console key records with what the key wait makes of each, as a PC keyboard
// does. Shared by the unit tests and the fuzzer's starting corpus.
#ifndef ZERO_FINDER_KEY_RECORD_CASES_H_
#define ZERO_FINDER_KEY_RECORD_CASES_H_

#include "key_record.h"

const uint32_t NUM_LOCK = 0x0020;  // lock-key bits are carried, never looked at
const uint32_t ENHANCED = 0x0100;

// An expected result: a record that is skipped, or a two-part code shown as
// 1000 * its second part, so that one number tells both parts.
const int SKIPPED = -1000;
constexpr int ext(int second) { return 1000 * second; }

inline key_record press(uint16_t virtual_key, unsigned char character, uint32_t modifiers) {
  key_record record = {};
  record.key_event = true;
  record.key_down = true;
  record.virtual_key = virtual_key;
  record.character = character;
  record.modifiers = modifiers;
  return record;
}

// A key let go, and a record that is not a key's (mouse, focus, menu, size),
// whatever its other fields hold.
inline key_record release(uint16_t virtual_key, unsigned char character, uint32_t modifiers) {
  key_record record = press(virtual_key, character, modifiers);
  record.key_down = false;
  return record;
}

inline key_record not_a_key() {
  key_record record = press('A', 'a', 0);
  record.key_event = false;
  return record;
}

struct key_record_case {
  const char *name;
  key_record record;
  int expected;
};

const key_record_case KEY_RECORD_CASES[] = {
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
    {"release of a letter", release('A', 'a', 0), SKIPPED},
    {"release of F1", release(0x70, 0, 0), SKIPPED},
    {"release of Ctrl+C", release('C', 3, KEY_LEFT_CTRL), SKIPPED},
    {"not a key's record", not_a_key(), SKIPPED},
};

#endif  // ZERO_FINDER_KEY_RECORD_CASES_H_
