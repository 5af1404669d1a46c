#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "console_key.h"
#include "key_bytes.h"
#include "terminal_mode.h"

namespace {

int console_fd = -1;

// One byte from the terminal: 1 when read, 0 at end of file or error. The
// descriptor does not block, so a byte is read only in key mode: a stop just
// before the read leaves it to the wait for input, which puts key mode on
// again first.
int read_byte(unsigned char *byte) {
  for (;;) {
    if (!terminal_input_ready(-1)) return 0;
    ssize_t got = read(console_fd, byte, 1);
    if (got == 1) return 1;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return 0;
  }
}

// True when a byte arrives within the gap that may separate one key's bytes.
bool byte_follows() { return terminal_input_ready(KEY_BYTES_GAP_MS); }

// Reads one key press whole, so that none of its bytes is left for the shell.
int read_key() {
  unsigned char bytes[KEY_BYTES_MAX];
  if (!read_byte(&bytes[0])) return -1;
  int count = 1;
  while (key_bytes_wants_more(bytes, count) && byte_follows() && read_byte(&bytes[count])) {
    ++count;
  }
  return key_bytes_value(bytes, count);
}

}  // namespace

void open_console() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 && fd <= STDERR_FILENO) {
    // A closed standard stream must stay closed: output written to it must
    // never reach the terminal through this descriptor.
    int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    fd = high;
  }
  console_fd = fd;
}

int wait_for_key() {
  if (console_fd < 0) return -1;
  if (!key_mode_on(console_fd)) return -1;
  int key = read_key();
  if (!key_mode_off()) key = -1;
  return key;
}
