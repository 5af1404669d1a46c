// Decoding of the bytes that one key press sends to a terminal: a single
// byte, a UTF-8 character, or an escape sequence (CSI, SS3, Alt+key).
// Pure logic; the terminal I/O lives in console_key-posix.cc.
#ifndef ZERO_FINDER_KEY_BYTES_H_
#define ZERO_FINDER_KEY_BYTES_H_

// No key is read as more bytes than this.
const int KEY_BYTES_MAX = 32;

// How long the terminal may stay quiet inside one key's bytes; after this gap
// the key is over, and an Escape followed by nothing is a lone Escape.
const int KEY_BYTES_GAP_MS = 50;

const int KEY_ESCAPE = 27;

// True when the count bytes read so far are an unfinished key, so that the
// next byte (if it comes within the gap) belongs to the same key.
bool key_bytes_wants_more(const unsigned char *bytes, int count);

// The key wait's result for a key read as these count (>= 1) bytes: the
// first byte sign-extended from 8 bits, 0 for an escape sequence (an extended
// key), 27 for a lone Escape.
int key_bytes_value(const unsigned char *bytes, int count);

#endif  // ZERO_FINDER_KEY_BYTES_H_
