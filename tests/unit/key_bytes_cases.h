// Keys as a terminal sends them, each followed by the start of the next key,
// with how many bytes the key wait takes as the key and what it returns.
// Shared by the unit tests and the fuzzer's starting corpus.
#ifndef ZERO_FINDER_KEY_BYTES_CASES_H_
#define ZERO_FINDER_KEY_BYTES_CASES_H_

#include <string>

struct key_bytes_case {
  const char *name;
  std::string input;  // the key's bytes, then the start of the next key
  int length;
  int value;
};

const key_bytes_case KEY_BYTES_CASES[] = {
    {"letter", "xy", 1, 'x'},
    {"Enter", "\ry", 1, 13},
    {"Enter, as ICRNL gives it", "\ny", 1, 10},
    {"Alt+Enter, as ICRNL gives it", "\x1b\ny", 2, 0},
    {"Ctrl+C", "\x03y", 1, 3},
    {"Delete byte", "\x7fy", 1, 127},
    {"Up, CSI", "\x1b[Ay", 3, 0},
    {"Up, SS3", "\x1bOAy", 3, 0},
    {"F1, SS3", "\x1bOPy", 3, 0},
    {"F5", "\x1b[15~y", 5, 0},
    {"Ctrl+Right", "\x1b[1;5Cy", 6, 0},
    {"F1, Linux console", "\x1b[[Ay", 4, 0},
    {"Alt+x", "\x1bxy", 2, 0},
    {"Alt+Up", "\x1b\x1b[Ay", 4, 0},
    {"2-byte UTF-8", "\xc3\xa9y", 2, static_cast<signed char>(0xc3)},
    {"3-byte UTF-8", "\xe2\x82\xacy", 3, static_cast<signed char>(0xe2)},
    {"4-byte UTF-8", "\xf0\x9f\x98\x80y", 4, static_cast<signed char>(0xf0)},
    {"stray continuation byte", "\x80y", 1, static_cast<signed char>(0x80)},
    // No UTF-8 character starts with 0xC0, 0xC1 or 0xF5 and above: each is one
    // byte, whatever continuation bytes follow it.
    {"0xC0 starts no character", "\xc0\x80y", 1, static_cast<signed char>(0xc0)},
    {"0xC1 starts no character", "\xc1\xbfy", 1, static_cast<signed char>(0xc1)},
    {"0xF5 starts no character", "\xf5\x80\x80\x80y", 1, static_cast<signed char>(0xf5)},
    {"0xF6 starts no character", "\xf6\x80\x80\x80y", 1, static_cast<signed char>(0xf6)},
    {"0xF7 starts no character", "\xf7\xbf\xbf\xbfy", 1, static_cast<signed char>(0xf7)},
    // A key cut short by a byte that cannot continue it ends with that byte:
    // only reading the byte shows that the key is over, and a terminal gives
    // no byte back once read. What follows it is left for the shell, even
    // the rest of a character that it began.
    {"UTF-8 cut short by ASCII", "\xc3xy", 2, static_cast<signed char>(0xc3)},
    {"UTF-8 cut short by a lead byte", "\xc3\xc3\xa9y", 2, static_cast<signed char>(0xc3)},
    {"3-byte UTF-8 cut short at its second byte", "\xe2xy", 2, static_cast<signed char>(0xe2)},
    {"3-byte UTF-8 cut short at its third byte", "\xe2\x82xy", 3, static_cast<signed char>(0xe2)},
    {"4-byte UTF-8 cut short by Escape", "\xf0\x9f\x1b[Ay", 3, static_cast<signed char>(0xf0)},
    {"CSI cut short by a control byte", "\x1b[1;\ry", 5, 0},
    {"CSI cut short by Escape", "\x1b[1;\x1b[Ay", 5, 0},
    {"SS3 cut short by Escape", "\x1bO\x1b[Ay", 3, 0},
    {"Alt with UTF-8 cut short", "\x1b\xc3xy", 3, 0},
    {"lone Escape", "\x1b", 1, 27},
    {"sequence cut short by the gap", "\x1b[1;", 4, 0},
};

#endif  // ZERO_FINDER_KEY_BYTES_CASES_H_
