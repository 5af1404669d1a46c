#include "pseudo_terminal.h"

#include <pty.h>
#include <string.h>
#include <unistd.h>

#include "patience.h"

terminal_pair open_terminal() {
  terminal_pair pair;
  if (openpty(&pair.master, &pair.slave, nullptr, nullptr, nullptr) != 0) {
    pair.master = pair.slave = -1;
  }
  return pair;
}

void close_terminal(terminal_pair *pair) {
  if (pair->master >= 0) close(pair->master);
  if (pair->slave >= 0) close(pair->slave);
  pair->master = pair->slave = -1;
}

bool wait_for_key_mode(int terminal, int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    struct termios mode;
    if (tcgetattr(terminal, &mode) == 0 && !(mode.c_lflag & ICANON)) return true;
    if (now_ms() >= deadline) return false;
    sleep_ms(2);
  }
}

std::string pending_input(int terminal) {
  struct termios saved, raw;
  tcgetattr(terminal, &saved);
  raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(terminal, TCSANOW, &raw);
  std::string text;
  char chunk[256];
  ssize_t got;
  while ((got = read(terminal, chunk, sizeof chunk)) > 0) text.append(chunk, got);
  tcsetattr(terminal, TCSANOW, &saved);
  return text;
}

bool same_mode(const struct termios &a, const struct termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
