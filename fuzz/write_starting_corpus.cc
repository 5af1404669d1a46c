// Writes the fuzz targets' starting corpora from the unit tests' case tables: one
// input per case, and one with every case in a row.
//   write_starting_corpus KEY_BYTES_DIR KEY_RECORD_DIR
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "key_bytes_cases.h"
#include "key_record_bytes.h"
#include "key_record_cases.h"

namespace {

bool write_input(const char *folder, const char *name, const std::string &bytes) {
  std::string path = std::string(folder) + "/" + name;
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

std::string record_bytes(const key_record &record) {
  uint8_t bytes[KEY_RECORD_BYTES];
  record_to_bytes(record, bytes);
  return std::string(reinterpret_cast<const char *>(bytes), KEY_RECORD_BYTES);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: write_starting_corpus KEY_BYTES_DIR KEY_RECORD_DIR\n");
    return 2;
  }
  bool ok = true;
  char name[32];
  int n = 0;
  std::string all;
  for (const key_bytes_case &c : KEY_BYTES_CASES) {
    snprintf(name, sizeof name, "case-%02d", n++);
    ok = write_input(argv[1], name, c.input) && ok;
    all += c.input;
  }
  ok = write_input(argv[1], "all", all) && ok;

  // Byte 0 is the pending state the first wait starts with: none, or F1's.
  n = 0;
  all = std::string(1, '\0');
  for (const key_record_case &c : KEY_RECORD_CASES) {
    snprintf(name, sizeof name, "case-%02d", n++);
    ok = write_input(argv[2], name, std::string(1, '\0') + record_bytes(c.record)) && ok;
    all += record_bytes(c.record);
  }
  ok = write_input(argv[2], "all", all) && ok;
  ok = write_input(argv[2], "pending", std::string(1, 59) + record_bytes(press('A', 'a', 0))) && ok;
  if (!ok) fprintf(stderr, "write_starting_corpus: cannot write the starting inputs\n");
  return ok ? 0 : 1;
}
