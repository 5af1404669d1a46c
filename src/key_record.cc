#include "key_record.h"

namespace {

// A code in the table: 0-255 is a one-part code; TWO_PART + n is the two-part
// code 0;n; NO_CODE means the key has no code in that modifier state.
const int NO_CODE = -1;
const int TWO_PART = 0x100;
constexpr int two_part(int second) { return TWO_PART + second; }

struct extended_key {
  uint16_t virtual_key;
  int16_t normal, shift, ctrl, alt;
};

// The PC keyboard's extended key codes (US layout for the character keys).
const extended_key EXTENDED_KEYS[] = {
    // Function keys.
    {0x70, two_part(59), two_part(84), two_part(94), two_part(104)},     // F1
    {0x71, two_part(60), two_part(85), two_part(95), two_part(105)},     // F2
    {0x72, two_part(61), two_part(86), two_part(96), two_part(106)},     // F3
    {0x73, two_part(62), two_part(87), two_part(97), two_part(107)},     // F4
    {0x74, two_part(63), two_part(88), two_part(98), two_part(108)},     // F5
    {0x75, two_part(64), two_part(89), two_part(99), two_part(109)},     // F6
    {0x76, two_part(65), two_part(90), two_part(100), two_part(110)},    // F7
    {0x77, two_part(66), two_part(91), two_part(101), two_part(111)},    // F8
    {0x78, two_part(67), two_part(92), two_part(102), two_part(112)},    // F9
    {0x79, two_part(68), two_part(93), two_part(103), two_part(113)},    // F10
    {0x7A, two_part(133), two_part(135), two_part(137), two_part(139)},  // F11
    {0x7B, two_part(134), two_part(136), two_part(138), two_part(140)},  // F12
    // Cursor and editing keys.
    {0x24, two_part(71), two_part(71), two_part(119), two_part(151)},  // Home
    {0x26, two_part(72), two_part(72), two_part(141), two_part(152)},  // Up
    {0x21, two_part(73), two_part(73), two_part(132), two_part(153)},  // Page Up
    {0x25, two_part(75), two_part(75), two_part(115), two_part(155)},  // Left
    {0x27, two_part(77), two_part(77), two_part(116), two_part(157)},  // Right
    {0x23, two_part(79), two_part(79), two_part(117), two_part(159)},  // End
    {0x28, two_part(80), two_part(80), two_part(145), two_part(160)},  // Down
    {0x22, two_part(81), two_part(81), two_part(118), two_part(161)},  // Page Down
    {0x2D, two_part(82), two_part(82), two_part(146), two_part(162)},  // Insert
    {0x2E, two_part(83), two_part(83), two_part(147), two_part(163)},  // Delete
    // Numeric keypad: digits with Num Lock on, the centre key with it off.
    {0x60, '0', two_part(82), two_part(146), NO_CODE},  // 0 / Insert
    {0x61, '1', two_part(79), two_part(117), NO_CODE},  // 1 / End
    {0x62, '2', two_part(80), two_part(145), NO_CODE},  // 2 / Down
    {0x63, '3', two_part(81), two_part(118), NO_CODE},  // 3 / Page Down
    {0x64, '4', two_part(75), two_part(115), NO_CODE},  // 4 / Left
    {0x65, '5', NO_CODE, two_part(143), NO_CODE},       // 5
    {0x66, '6', two_part(77), two_part(116), NO_CODE},  // 6 / Right
    {0x67, '7', two_part(71), two_part(119), NO_CODE},  // 7 / Home
    {0x68, '8', two_part(72), two_part(141), NO_CODE},  // 8 / Up
    {0x69, '9', two_part(73), two_part(132), NO_CODE},  // 9 / Page Up
    {0x6E, '.', two_part(83), two_part(147), NO_CODE},  // . / Delete
    {0x0C, NO_CODE, NO_CODE, two_part(143), NO_CODE},   // centre key, Num Lock off
    {0x6A, '*', '*', two_part(150), two_part(55)},
    {0x6B, '+', '+', two_part(144), two_part(78)},
    {0x6D, '-', '-', two_part(142), two_part(74)},
    {0x6F, '/', '/', two_part(149), two_part(164)},
    // Letters: Ctrl gives the control characters, Alt the key's scan code.
    {'A', 'a', 'A', 1, two_part(30)},
    {'B', 'b', 'B', 2, two_part(48)},
    {'C', 'c', 'C', 3, two_part(46)},
    {'D', 'd', 'D', 4, two_part(32)},
    {'E', 'e', 'E', 5, two_part(18)},
    {'F', 'f', 'F', 6, two_part(33)},
    {'G', 'g', 'G', 7, two_part(34)},
    {'H', 'h', 'H', 8, two_part(35)},
    {'I', 'i', 'I', 9, two_part(23)},
    {'J', 'j', 'J', 10, two_part(36)},
    {'K', 'k', 'K', 11, two_part(37)},
    {'L', 'l', 'L', 12, two_part(38)},
    {'M', 'm', 'M', 13, two_part(50)},
    {'N', 'n', 'N', 14, two_part(49)},
    {'O', 'o', 'O', 15, two_part(24)},
    {'P', 'p', 'P', 16, two_part(25)},
    {'Q', 'q', 'Q', 17, two_part(16)},
    {'R', 'r', 'R', 18, two_part(19)},
    {'S', 's', 'S', 19, two_part(31)},
    {'T', 't', 'T', 20, two_part(20)},
    {'U', 'u', 'U', 21, two_part(22)},
    {'V', 'v', 'V', 22, two_part(47)},
    {'W', 'w', 'W', 23, two_part(17)},
    {'X', 'x', 'X', 24, two_part(45)},
    {'Y', 'y', 'Y', 25, two_part(21)},
    {'Z', 'z', 'Z', 26, two_part(44)},
    // Digits.
    {'1', '1', '!', NO_CODE, two_part(120)},
    {'2', '2', '@', two_part(3), two_part(121)},
    {'3', '3', '#', NO_CODE, two_part(122)},
    {'4', '4', '$', NO_CODE, two_part(123)},
    {'5', '5', '%', NO_CODE, two_part(124)},
    {'6', '6', '^', 30, two_part(125)},
    {'7', '7', '&', NO_CODE, two_part(126)},
    {'8', '8', '*', NO_CODE, two_part(127)},
    {'9', '9', '(', NO_CODE, two_part(128)},
    {'0', '0', ')', NO_CODE, two_part(129)},
    // Punctuation.
    {0xBD, '-', '_', 31, two_part(130)},
    {0xBB, '=', '+', NO_CODE, two_part(131)},
    {0xDB, '[', '{', 27, two_part(26)},
    {0xDD, ']', '}', 29, two_part(27)},
    {0xDC, '\\', '|', 28, two_part(43)},
    {0xBA, ';', ':', NO_CODE, two_part(39)},
    {0xDE, '\'', '"', NO_CODE, two_part(40)},
    {0xC0, '`', '~', NO_CODE, two_part(41)},
    {0xBC, ',', '<', NO_CODE, two_part(51)},
    {0xBE, '.', '>', NO_CODE, two_part(52)},
    {0xBF, '/', '?', NO_CODE, two_part(53)},
    // Backspace, Tab, Enter, Escape and Space.
    {0x08, 8, 8, 127, two_part(14)},
    {0x09, 9, two_part(15), two_part(148), two_part(165)},
    {0x0D, 13, 13, 10, two_part(28)},
    {0x1B, 27, 27, 27, two_part(1)},
    {0x20, ' ', ' ', ' ', ' '},
};

const extended_key *find_extended_key(uint16_t virtual_key) {
  for (const extended_key &key : EXTENDED_KEYS) {
    if (key.virtual_key == virtual_key) return &key;
  }
  return nullptr;
}

// Alt first, then Ctrl, then Shift, then no modifier.
int code_for_modifiers(const extended_key &key, uint32_t modifiers) {
  if (modifiers & (KEY_LEFT_ALT | KEY_RIGHT_ALT)) return key.alt;
  if (modifiers & (KEY_LEFT_CTRL | KEY_RIGHT_CTRL)) return key.ctrl;
  if (modifiers & KEY_SHIFT) return key.shift;
  return key.normal;
}

}  // namespace

bool decode_key_record(const key_record &record, int *result, int *pending) {
  if (!record.key_event || !record.key_down) return false;
  if (record.character != 0) {
    *result = static_cast<signed char>(record.character);
    return true;
  }
  const extended_key *key = find_extended_key(record.virtual_key);
  if (key == nullptr) return false;
  int code = code_for_modifiers(*key, record.modifiers);
  if (code == NO_CODE) return false;
  if (code >= TWO_PART) {
    *result = 0;
    *pending = code - TWO_PART;
  } else {
    *result = code;
  }
  return true;
}

int take_pending_code(int *pending) {
  int code = *pending;
  *pending = NO_PENDING_CODE;
  return code;
}
