#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "console_key.h"
#include "key_unit.h"

namespace {

int console_fd = -1;

// The terminal mode in force before the wait, for the restore on every path
// out, including the signal handler below.
struct termios saved_mode;

const int RESTORING_SIGNALS[] = {SIGTERM, SIGHUP};
const int RESTORING_SIGNAL_COUNT = sizeof RESTORING_SIGNALS / sizeof RESTORING_SIGNALS[0];
struct sigaction previous_actions[RESTORING_SIGNAL_COUNT];
bool handler_installed[RESTORING_SIGNAL_COUNT];

// A termination signal during the wait puts the terminal back as it was, then
// ends the process by that same signal (SA_RESETHAND restored the default).
void restore_and_die(int signal_number) {
  tcsetattr(console_fd, TCSANOW, &saved_mode);
  raise(signal_number);
}

void install_restoring_handlers() {
  struct sigaction action = {};
  action.sa_handler = restore_and_die;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < RESTORING_SIGNAL_COUNT; ++i) {
    handler_installed[i] = false;
    if (sigaction(RESTORING_SIGNALS[i], nullptr, &previous_actions[i]) != 0) continue;
    if (previous_actions[i].sa_handler == SIG_IGN) continue;  // keep what the parent chose
    handler_installed[i] = sigaction(RESTORING_SIGNALS[i], &action, nullptr) == 0;
  }
}

void remove_restoring_handlers() {
  for (int i = 0; i < RESTORING_SIGNAL_COUNT; ++i) {
    if (handler_installed[i]) sigaction(RESTORING_SIGNALS[i], &previous_actions[i], nullptr);
  }
}

// Non-canonical, no echo, no signal or flow-control keys, Enter read as 13,
// one byte at a time, blocking.
struct termios key_mode(const struct termios &mode) {
  struct termios raw = mode;
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// One byte from the terminal: 1 when read, 0 at end of file or error.
int read_byte(unsigned char *byte) {
  for (;;) {
    ssize_t got = read(console_fd, byte, 1);
    if (got == 1) return 1;
    if (got < 0 && errno == EINTR) continue;
    return 0;
  }
}

// True when a byte arrives within the gap that may separate one key's bytes.
bool byte_follows() {
  struct pollfd ready = {console_fd, POLLIN, 0};
  for (;;) {
    int n = poll(&ready, 1, KEY_UNIT_GAP_MS);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (ready.revents & POLLIN);
  }
}

// Reads one key press whole, so that none of its bytes is left for the shell.
int read_key() {
  unsigned char bytes[KEY_UNIT_MAX];
  if (!read_byte(&bytes[0])) return -1;
  int count = 1;
  while (key_unit_wants_more(bytes, count) && byte_follows() && read_byte(&bytes[count])) {
    ++count;
  }
  return key_unit_value(bytes, count);
}

}  // namespace

void open_console() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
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
  if (tcgetattr(console_fd, &saved_mode) != 0) return -1;
  install_restoring_handlers();
  struct termios raw = key_mode(saved_mode);
  if (tcsetattr(console_fd, TCSANOW, &raw) != 0) {
    remove_restoring_handlers();
    return -1;
  }
  int key = read_key();
  if (tcsetattr(console_fd, TCSANOW, &saved_mode) != 0) key = -1;
  remove_restoring_handlers();
  return key;
}
