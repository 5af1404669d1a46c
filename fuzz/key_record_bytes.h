// A console key record as 8 bytes of fuzz input: byte 0 holds the key-event
// bit (1) and the key-down bit (2), bytes 1-2 the virtual key, byte 3 the
// character and bytes 4-7 the modifiers, least significant byte first.
#ifndef ZERO_FINDER_KEY_RECORD_BYTES_H_
#define ZERO_FINDER_KEY_RECORD_BYTES_H_

#include <stdint.h>

#include "key_record.h"

const int KEY_RECORD_BYTES = 8;

inline key_record record_from_bytes(const uint8_t *bytes) {
  key_record record = {};
  record.key_event = (bytes[0] & 1) != 0;
  record.key_down = (bytes[0] & 2) != 0;
  record.virtual_key = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
  record.character = bytes[3];
  record.modifiers = static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                     static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24;
  return record;
}

inline void record_to_bytes(const key_record &record, uint8_t *bytes) {
  bytes[0] = static_cast<uint8_t>((record.key_event ? 1 : 0) | (record.key_down ? 2 : 0));
  bytes[1] = static_cast<uint8_t>(record.virtual_key);
  bytes[2] = static_cast<uint8_t>(record.virtual_key >> 8);
  bytes[3] = record.character;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(record.modifiers >> (8 * i));
}

#endif  // ZERO_FINDER_KEY_RECORD_BYTES_H_
