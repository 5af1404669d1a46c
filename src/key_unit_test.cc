/*
 * Checks where one key ends in a run of input bytes and which value it gives. unit_length() raises
 * a count for as long as key_unit_wants_more() asks for another byte, and key_unit_value() then
 * works on that many bytes from the same start.
 */
#include "key_unit.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

// Feeds bytes as the key wait does and returns how many of them it takes as
// one key. Running out of bytes stands for the quiet gap after them.
int unit_length(const std::string &input) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(input.data());
  int available = static_cast<int>(input.size());
  // The first byte is taken before any question is asked, so the input must not be empty: that
  // would give 1 too.
  int count = 1;
  while (count < available && key_unit_wants_more(bytes, count)) ++count;
  return count;
}

// Escape sequences give 0 but a lone Escape 27; UTF-8 gives its first byte as a signed char, so
// 0xc3 (195) becomes -61.
TEST(KeyUnit, TakesOneKeyWholeAndNothingAfterIt) {
  struct {
    const char *name;
    std::string input;  // the key's bytes, then the start of the next key
    int length;
    int value;
  } const cases[] = {
      {"letter", "xy", 1, 'x'},
      {"Enter", "\ry", 1, 13},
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
      {"UTF-8 cut short by ASCII", std::string("\xc3y", 2), 2, static_cast<signed char>(0xc3)},
      {"lone Escape", "\x1b", 1, 27},
      {"sequence cut short by the gap", "\x1b[1;", 4, 0},
  };
  for (const auto &c : cases) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(c.input.data());
    int length = unit_length(c.input);
    EXPECT_EQ(length, c.length) << c.name;
    EXPECT_EQ(key_unit_value(bytes, length), c.value) << c.name;
  }
}

TEST(KeyUnit, StopsAtItsBoundWhateverFollows) {
  // Digits never finish a CSI sequence, so only the bound can end this key before its 102 bytes
  // run out.
  std::string endless = "\x1b[" + std::string(100, '1');
  EXPECT_EQ(unit_length(endless), KEY_UNIT_MAX);
  std::string escapes(100, '\x1b');
  EXPECT_EQ(unit_length(escapes), KEY_UNIT_MAX);
  EXPECT_EQ(key_unit_value(reinterpret_cast<const unsigned char *>(endless.data()), KEY_UNIT_MAX),
            0);
}

}  // namespace
