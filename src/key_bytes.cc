#include "key_bytes.h"

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes in a UTF-8 character with this lead byte; 1 for ASCII and for bytes
// that cannot start a character.
int utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// ESC [ parameters (0x30-0x3F), intermediates (0x20-0x2F), one final byte
// (0x40-0x7E). The Linux console's F1-F5 are ESC [ [ letter.
bool csi_wants_more(const unsigned char *bytes, int count) {
  if (count == 2) return true;
  if (bytes[2] == '[') return count == 3;
  unsigned char last = bytes[count - 1];
  return last >= 0x20 && last <= 0x3F;
}

}  // namespace

bool key_bytes_wants_more(const unsigned char *bytes, int count) {
  if (count <= 0) return true;
  if (count >= KEY_BYTES_MAX) return false;
  unsigned char lead = bytes[0];
  if (lead == KEY_ESCAPE) {
    if (count == 1) return true;
    if (bytes[1] == '[') return csi_wants_more(bytes, count);
    if (bytes[1] == 'O') return count == 2;
    return key_bytes_wants_more(bytes + 1, count - 1);  // Alt+key: ESC, then the key
  }
  int length = utf8_length(lead);
  if (count >= length) return false;
  return is_continuation(bytes[count - 1]) || count == 1;
}

int key_bytes_value(const unsigned char *bytes, int count) {
  if (bytes[0] == KEY_ESCAPE) return count == 1 ? KEY_ESCAPE : 0;
  return static_cast<signed char>(bytes[0]);
}
