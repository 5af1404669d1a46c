#include "key_bytes.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "key_bytes_cases.h"

namespace {

// Feeds bytes as the key wait does and returns how many of them it takes as
// one key. Running out of bytes stands for the quiet gap after them.
int key_bytes_taken(const std::string &input) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(input.data());
  int available = static_cast<int>(input.size());
  int count = 1;
  while (count < available && key_bytes_wants_more(bytes, count)) ++count;
  return count;
}

TEST(KeyBytes, TakesOneKeyWholeAndNothingAfterIt) {
  for (const key_bytes_case &c : KEY_BYTES_CASES) {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(c.input.data());
    int length = key_bytes_taken(c.input);
    EXPECT_EQ(length, c.length) << c.name;
    EXPECT_EQ(key_bytes_value(bytes, length), c.value) << c.name;
  }
}

TEST(KeyBytes, StopsAtItsBoundWhateverFollows) {
  std::string endless = "\x1b[" + std::string(100, '1');
  EXPECT_EQ(key_bytes_taken(endless), KEY_BYTES_MAX);
  std::string escapes(100, '\x1b');
  EXPECT_EQ(key_bytes_taken(escapes), KEY_BYTES_MAX);
  EXPECT_EQ(key_bytes_value(reinterpret_cast<const unsigned char *>(endless.data()), KEY_BYTES_MAX),
            0);
}

}  // namespace
