#include "read_text.h"

#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include "patience.h"

namespace {

// Reads what fd brings, chunk by chunk, until the text holds needle (when
// there is one), the input ends, or no chunk comes within quiet_ms; with a
// deadline (0 for none), never past it.
std::string poll_and_read(int fd, const char *needle, int quiet_ms, long deadline) {
  std::string text;
  while (needle == nullptr || text.find(needle) == std::string::npos) {
    long wait = quiet_ms;
    if (deadline != 0) {
      long left = deadline - now_ms();
      if (left <= 0) break;
      if (left < wait) wait = left;
    }
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait)) <= 0) break;
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, got);
  }
  return text;
}

}  // namespace

std::string read_until(int fd, const std::string &needle, int timeout_ms) {
  return poll_and_read(fd, needle.c_str(), timeout_ms, now_ms() + timeout_ms);
}

std::string read_available(int fd, int quiet_ms) { return poll_and_read(fd, nullptr, quiet_ms, 0); }

std::string file_text(const std::string &path) {
  std::string text;
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char chunk[256];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  fclose(file);
  return text;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
