// Decoding of Windows console keyboard records into the key wait's result,
// with the PC keyboard's extended key codes for keys that carry no character.
// Pure logic; console_key-win32.cc fills key_record from INPUT_RECORD.
#ifndef ZERO_FINDER_KEY_RECORD_H_
#define ZERO_FINDER_KEY_RECORD_H_

#include <stdint.h>

// Modifier bits of a key record, as the Windows console reports them.
const uint32_t KEY_RIGHT_ALT = 0x0001;
const uint32_t KEY_LEFT_ALT = 0x0002;
const uint32_t KEY_RIGHT_CTRL = 0x0004;
const uint32_t KEY_LEFT_CTRL = 0x0008;
const uint32_t KEY_SHIFT = 0x0010;

// No second part of an extended code is waiting.
const int NO_PENDING_CODE = -1;

struct key_record {
  bool key_event;           // false for mouse, focus, menu and window-size records
  bool key_down;            // false for a release
  uint16_t virtual_key;     // Windows virtual-key code
  unsigned char character;  // 0 when the press carries no character
  uint32_t modifiers;       // KEY_* bits; other bits are ignored
};

// True when the record ends the wait, with *result set: the character
// sign-extended from 8 bits, or the key's extended code. A two-part code sets
// *result to 0 and leaves its second part in *pending. False for records that
// are skipped: non-key records, releases, keys without a code (modifiers and
// lock keys alone) and states the key has no code for.
bool decode_key_record(const key_record &record, int *result, int *pending);

// Returns the waiting second part and clears it, or NO_PENDING_CODE.
int take_pending_code(int *pending);

#endif  // ZERO_FINDER_KEY_RECORD_H_
