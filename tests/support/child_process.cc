#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "patience.h"

namespace {

const int FIRST_SPARE_FD = 10;

#ifdef __APPLE__
// macOS has no closefrom(): each descriptor from first on is closed, up to
// the limit of open files (or 65536 where that is higher or unlimited: the
// tests open far fewer).
void closefrom(int first) {
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit <= 0 || limit > 65536) limit = 65536;
  for (int fd = first; fd < limit; ++fd) close(fd);
}
#endif

}  // namespace

std::vector<char *> argument_vector(const child_setup &setup) {
  std::vector<char *> argv;
  for (const std::string &word : setup.command) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The chosen streams on 0-2, every other descriptor closed, signals, limits
// and directory as the setup says, then the command.
void become_child(const child_setup &setup, char *const *argv, bool new_session) {
  // Move every chosen descriptor out of the way of 0-2 first.
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    moved[i] = setup.streams[i] < 0 ? -1 : fcntl(setup.streams[i], F_DUPFD, FIRST_SPARE_FD);
  }
  if (new_session) {
    int terminal = setup.terminal < 0 ? -1 : fcntl(setup.terminal, F_DUPFD, FIRST_SPARE_FD);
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
  closefrom(3);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_DFL);
  if (setup.ignore_hangup) signal(SIGHUP, SIG_IGN);
  for (int signal_number : setup.ignored_signals) signal(signal_number, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal_number : setup.blocked_signals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  if (setup.core_limit >= 0) {
    struct rlimit core;
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = static_cast<rlim_t>(setup.core_limit);
    if (core.rlim_max != RLIM_INFINITY && core.rlim_cur > core.rlim_max)
      core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
  }
  if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) _exit(126);
  execv(argv[0], argv);
  _exit(127);
}

pid_t start_child(const child_setup &setup) {
  if (setup.command.empty()) return -1;
  std::vector<char *> argv = argument_vector(setup);
  pid_t pid = fork();
  if (pid == 0) become_child(setup, argv.data(), true);
  return pid;
}

int wait_child(pid_t pid, int timeout_ms) {
  if (pid <= 0) return -1;
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    int status = -1;
    pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) return status;
    if (waited < 0) return -1;  // not a child of ours: nothing to wait for, nothing to kill
    if (now_ms() >= deadline) break;
    sleep_ms(5);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

bool exited_with(int status, int code) {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool still_running(pid_t pid, int quiet_ms) {
  if (pid <= 0) return false;
  long deadline = now_ms() + quiet_ms;
  for (;;) {
    siginfo_t ended = {};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0) {
      return false;
    }
    if (ended.si_pid == pid) return false;
    if (now_ms() >= deadline) return true;
    sleep_ms(5);
  }
}
