/*
 * Starts a program in a forked child and drives it through wait statuses, pipes and
 * pseudo-terminals. start_child forks once, so the caller can wait for the program itself.
 * start_job forks twice: a small shell process becomes the job's parent, and the test reaches it
 * over two pipes, one request byte out and one int back. Answers carry no label, so each must be
 * read before the next request goes out, and end_job_shell comes last.
 */
#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
// Fractions are dropped: 2 s and 3999999 ns give 2003.
long now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

void sleep_ms(int ms) {
  // tv_nsec must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000 ns.
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

const int FIRST_SPARE_FD = 10;

// In a forked child: the chosen streams on 0-2, every other descriptor
// closed, signals, limits and directory as the setup says, then the command.
// With new_session the child leads a session of its own, on the setup's
// terminal if there is one. Never returns.
void exec_child(const child_setup &setup, char **argv, bool new_session) {
  // Move every chosen descriptor out of the way of 0-2 first.
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    // With streams {1, 0, -1} and no copies, dup2(1, 0) would overwrite descriptor 0 before it
    // could be placed on 1.
    moved[i] = setup.streams[i] < 0 ? -1 : fcntl(setup.streams[i], F_DUPFD, FIRST_SPARE_FD);
  }
  if (new_session) {
    int terminal = setup.terminal < 0 ? -1 : fcntl(setup.terminal, F_DUPFD, FIRST_SPARE_FD);
    // Only a session leader without a controlling terminal can acquire one, so setsid comes before
    // TIOCSCTTY.
    setsid();
    if (terminal >= 0 && ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
  }
  for (int i = 0; i < 3; ++i) {
    if (moved[i] >= 0) {
      dup2(moved[i], i);
    } else {
      close(i);
    }
  }
  // Closes the temporary copies and whatever was inherited, such as a terminal's master end, which
  // would keep that terminal from hanging up.
  closefrom(3);
  // Ignored signals stay ignored across execv, so all are reset before the chosen ones are
  // ignored. For SIGKILL and SIGSTOP the call fails and changes nothing.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_DFL);
  if (setup.ignore_hangup) signal(SIGHUP, SIG_IGN);
  for (int signal_number : setup.ignored_signals) signal(signal_number, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  // The signal mask also survives fork and execv; a signal blocked in the test runner would stay
  // blocked in the program.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (setup.core_limit >= 0) {
    struct rlimit core;
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = static_cast<rlim_t>(setup.core_limit);
    // A soft limit above the hard one would make setrlimit fail: 4096 asked under a hard limit of
    // 1024 becomes 1024.
    if (core.rlim_max != RLIM_INFINITY && core.rlim_cur > core.rlim_max)
      core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
  }
  if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) _exit(126);
  execv(argv[0], argv);
  // Reached only when execv fails; 126 stands for a terminal or directory that could not be set.
  // _exit skips the exit handlers and stdio buffers copied from the parent.
  _exit(127);
}

// The pointers lead into setup.command's strings, so setup must outlive the vector unchanged.
std::vector<char *> argument_vector(const child_setup &setup) {
  std::vector<char *> argv;
  for (const std::string &word : setup.command) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Reads exactly one int from fd, or gives up after timeout_ms.
bool read_answer(int fd, int *answer, int timeout_ms) {
  struct pollfd ready = {fd, POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0) return false;
  // An int is small enough for a pipe write to be atomic, so it arrives whole. If the shell has
  // ended, read returns 0 and the result is false.
  return read(fd, answer, sizeof *answer) == static_cast<ssize_t>(sizeof *answer);
}

// The shell's side: serves the test's requests until the test hangs up.
//   'f' / 'b'  the terminal to the job's group / back to the shell's own
//   'w'        the job's next wait status, stops included
[[noreturn]] void serve_as_shell(int terminal, pid_t job, int requests, int answers) {
  char request;
  // read returns 0 once the test closes its end of the pipe, which ends the loop.
  while (read(requests, &request, 1) == 1) {
    int answer = -1;
    if (request == 'w') {
      // Blocks until the job stops or ends; no other request is served meanwhile.
      if (waitpid(job, &answer, WUNTRACED) != job) answer = -1;
    } else {
      answer = tcsetpgrp(terminal, request == 'f' ? job : getpgrp());
    }
    if (write(answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) break;
  }
  // SIGKILL ends even a stopped job, so the wait after it does not hang.
  kill(job, SIGKILL);
  waitpid(job, nullptr, 0);
  _exit(0);
}

const int SHELL_PATIENCE_MS = 10000;

}  // namespace

pid_t start_child(const child_setup &setup) {
  std::vector<char *> argv = argument_vector(setup);
  pid_t pid = fork();
  if (pid == 0) exec_child(setup, argv.data(), true);
  return pid;
}

job_shell start_job(const child_setup &setup, bool in_front) {
  job_shell shell;
  std::vector<char *> argv = argument_vector(setup);
  int requests[2], answers[2];
  // A write end of requests leaked into another program would keep the shell from seeing the test
  // hang up.
  if (pipe2(requests, O_CLOEXEC) != 0) return shell;
  if (pipe2(answers, O_CLOEXEC) != 0) {
    close(requests[0]);
    close(requests[1]);
    return shell;
  }
  shell.shell = fork();
  if (shell.shell == 0) {
    // The shell's own copy of the write end would likewise hold off end of file on requests.
    close(requests[1]);
    close(answers[0]);
    setsid();
    if (ioctl(setup.terminal, TIOCSCTTY, 0) != 0) _exit(126);
    // As a shell does: it may move the terminal between groups from the
    // background, and it waits for its job.
    signal(SIGTTOU, SIG_IGN);
    // With SIGCHLD ignored the kernel would discard the job's status, and waitpid would fail.
    signal(SIGCHLD, SIG_DFL);
    pid_t job = fork();
    if (job == 0) {
      // Job and shell both set the group and the foreground, so both are in place whichever runs
      // first. The job still ignores SIGTTOU here; exec_child resets it later.
      setpgid(0, 0);
      if (in_front) tcsetpgrp(setup.terminal, getpid());
      exec_child(setup, argv.data(), false);
    }
    setpgid(job, job);
    if (in_front) tcsetpgrp(setup.terminal, job);
    if (write(answers[1], &job, sizeof job) != static_cast<ssize_t>(sizeof job)) _exit(1);
    serve_as_shell(setup.terminal, job, requests[0], answers[1]);
  }
  close(requests[0]);
  // With this copy closed, a shell that dies shows as end of file instead of a full timeout.
  close(answers[1]);
  shell.requests = requests[1];
  shell.answers = answers[0];
  int job = -1;
  if (shell.shell > 0 && read_answer(shell.answers, &job, SHELL_PATIENCE_MS)) shell.job = job;
  return shell;
}

bool give_terminal_to_job(const job_shell &shell, bool to_job) {
  char request = to_job ? 'f' : 'b';
  int answer = -1;
  return write(shell.requests, &request, 1) == 1 &&
         read_answer(shell.answers, &answer, SHELL_PATIENCE_MS) && answer == 0;
}

int next_job_status(const job_shell &shell, int timeout_ms) {
  char request = 'w';
  if (write(shell.requests, &request, 1) != 1) return -1;
  int status = -1;
  if (read_answer(shell.answers, &status, timeout_ms)) return status;
  // The shell is still blocked in waitpid. Killing the job makes it answer, and the read below
  // removes that answer so the next request does not get it.
  kill(shell.job, SIGKILL);
  read_answer(shell.answers, &status, SHELL_PATIENCE_MS);
  return -1;
}

void end_job_shell(job_shell *shell) {
  // The order matters: the kill frees a shell blocked in waitpid, closing requests ends its loop,
  // and answers stays open until the shell is reaped.
  if (shell->job > 0) kill(shell->job, SIGKILL);
  if (shell->requests >= 0) close(shell->requests);
  if (shell->shell > 0) waitpid(shell->shell, nullptr, 0);
  if (shell->answers >= 0) close(shell->answers);
  *shell = job_shell();
}

int wait_child(pid_t pid, int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    int status;
    // Checked before the deadline, so a timeout of 0 still collects a child that has ended.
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

bool still_running(pid_t pid, int quiet_ms) {
  sleep_ms(quiet_ms);
  int status;
  // 0 means no change of state; a stopped child counts as running, as WUNTRACED is not given.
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

std::string read_until(int fd, const std::string &needle, int timeout_ms) {
  std::string text;
  long deadline = now_ms() + timeout_ms;
  // The whole text is searched each time, so a needle split over two reads is found.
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

std::string read_available(int fd, int quiet_ms) {
  std::string text;
  for (;;) {
    struct pollfd ready = {fd, POLLIN, 0};
    // The wait starts anew after each chunk, so steady output prolongs the call.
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
  raw.c_lflag &= ~(ICANON | ECHO);
  // VMIN and VTIME of 0 make read return at once on an empty queue, and without ICANON unfinished
  // lines are readable too. TCSANOW keeps the queued input, which TCSAFLUSH would discard.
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
