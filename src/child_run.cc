/*
 * Runs a child process on chosen descriptors, optionally with its own controlling terminal, and
 * observes it from outside. A caller opens a pseudo-terminal pair, starts the child on it, then
 * reads its output or polls the terminal's mode, and finally collects the exit status. The waits
 * that take a timeout work against a monotonic deadline or a poll limit, so a silent child cannot
 * hold them for ever.
 */
#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
void sleep_ms(int ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

const int FIRST_SPARE_FD = 10;

}  // namespace

pid_t start_child(const child_setup &setup) {
  std::vector<char *> argv;
  for (const std::string &word : setup.command) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid != 0) return pid;

  // In the child: move every chosen descriptor out of the way of 0-2 first.
  int moved[3];
  // Copies land at 10 or above, so no dup2 below can overwrite a source still needed: with streams
  // {1, 0, 2}, filling 0 first would otherwise lose the source for 1. A negative entry leaves that
  // stream closed in the child.
  for (int i = 0; i < 3; ++i) {
    moved[i] = setup.streams[i] < 0 ? -1 : fcntl(setup.streams[i], F_DUPFD, FIRST_SPARE_FD);
  }
  int terminal = setup.terminal < 0 ? -1 : fcntl(setup.terminal, F_DUPFD, FIRST_SPARE_FD);
  // Must precede TIOCSCTTY, as only a session leader without a controlling terminal can acquire
  // one.
  setsid();
  if (terminal >= 0 && ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
  for (int i = 0; i < 3; ++i) {
    if (moved[i] >= 0) {
      dup2(moved[i], i);
    } else {
      close(i);
    }
  }
  closefrom(3);
  // Ignored signals and the blocked mask survive execv, so the parent's settings are cleared here.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGHUP, setup.ignore_hangup ? SIG_IGN : SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Returns the raw wait status, or -1 once the child has overrun and been killed. The child is
// checked before the deadline, so a timeout of 0 still collects one that has already ended.
int wait_child(pid_t pid, int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (now_ms() >= deadline) break;
    sleep_ms(5);
  }
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  return -1;
}

bool exited_with(int status, int code) {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// A child found to have ended is reaped here and its status dropped, so its pid must not go to
// wait_child() afterwards.
bool still_running(pid_t pid, int quiet_ms) {
  sleep_ms(quiet_ms);
  int status;
  return waitpid(pid, &status, WNOHANG) == 0;
}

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

// Searches all the text so far, since the needle may span two reads. The result may run past the
// needle, or lack it after a timeout, end of file or error.
std::string read_until(int fd, const std::string &needle, int timeout_ms) {
  std::string text;
  long deadline = now_ms() + timeout_ms;
  while (text.find(needle) == std::string::npos) {
    long left = deadline - now_ms();
    if (left <= 0) break;
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, got);
  }
  return text;
}

// The quiet period restarts after each chunk.
std::string read_available(int fd, int quiet_ms) {
  std::string text;
  for (;;) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, quiet_ms) <= 0) break;
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, got);
  }
  return text;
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
  // Without canonical mode, an unfinished line becomes readable too; VMIN and VTIME of 0 make read
  // return 0 once the queue is empty.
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
