// Test support: text read from a descriptor, with a patience for what must
// arrive or a quiet time for what may, and the whole content of a file.
#ifndef ZERO_FINDER_READ_TEXT_H_
#define ZERO_FINDER_READ_TEXT_H_

#include <string>
#include <vector>

// Reads from fd until its text contains needle, the input ends, or
// timeout_ms passes; returns everything read.
std::string read_until(int fd, const std::string &needle, int timeout_ms);

// Everything that can be read from fd within quiet_ms of the last byte.
std::string read_available(int fd, int quiet_ms);

// The whole content of a file; empty when there is none.
std::string file_text(const std::string &path);

// The lines of text without their "\n"; a last line without one is a line too.
std::vector<std::string> lines_of(const std::string &text);

#endif  // ZERO_FINDER_READ_TEXT_H_
