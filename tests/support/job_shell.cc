#include "job_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

const int SHELL_PATIENCE_MS = 10000;

#ifdef __APPLE__
// macOS has no pipe2(): the pipe, then the close-on-exec flag on each end
// (the one flag asked for here; the tests start no thread that could fork
// in between).
int pipe2(int ends[2], int flags) {
  if (pipe(ends) != 0) return -1;
  for (int i = 0; i < 2 && (flags & O_CLOEXEC) != 0; ++i) fcntl(ends[i], F_SETFD, FD_CLOEXEC);
  return 0;
}
#endif

// Reads exactly one int from fd, or gives up after timeout_ms.
bool read_answer(int fd, int *answer, int timeout_ms) {
  struct pollfd ready = {fd, POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0) return false;
  return read(fd, answer, sizeof *answer) == static_cast<ssize_t>(sizeof *answer);
}

// The shell's side: serves the test's requests until the test hangs up.
//   'f' / 'b'  the terminal to the job's group / back to the shell's own
//   'w'        the job's next wait status, stops included
//   'r'        1 while the job has not ended, else 0, its status left unread
[[noreturn]] void serve_as_shell(int terminal, pid_t job, int requests, int answers) {
  char request;
  while (read(requests, &request, 1) == 1) {
    int answer = -1;
    if (request == 'w') {
      if (waitpid(job, &answer, WUNTRACED) != job) answer = -1;
    } else if (request == 'r') {
      siginfo_t ended = {};
      answer = waitid(P_PID, static_cast<id_t>(job), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               ended.si_pid == 0;
    } else {
      answer = tcsetpgrp(terminal, request == 'f' ? job : getpgrp());
    }
    if (write(answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) break;
  }
  kill(job, SIGKILL);
  waitpid(job, nullptr, 0);
  _exit(0);
}

// The shell's whole life, in its own process.
[[noreturn]] void run_shell(const child_setup &setup, char *const *argv, bool in_front,
                            int requests, int answers) {
  setsid();
  if (ioctl(setup.terminal, TIOCSCTTY, 0) != 0) _exit(126);
  // As a shell does: it may move the terminal between groups from the
  // background, and it waits for its job.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGCHLD, SIG_DFL);
  pid_t job = fork();
  if (job < 0) _exit(1);  // no job to report, and none to signal
  if (job == 0) {
    setpgid(0, 0);
    if (in_front) tcsetpgrp(setup.terminal, getpid());
    become_child(setup, argv, false);
  }
  setpgid(job, job);
  if (in_front) tcsetpgrp(setup.terminal, job);
  if (write(answers, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) _exit(1);
  serve_as_shell(setup.terminal, job, requests, answers);
}

}  // namespace

job_shell start_job(const child_setup &setup, bool in_front) {
  job_shell shell;
  if (setup.command.empty() || setup.terminal < 0) return shell;
  std::vector<char *> argv = argument_vector(setup);
  int requests[2], answers[2];
  if (pipe2(requests, O_CLOEXEC) != 0) return shell;
  if (pipe2(answers, O_CLOEXEC) != 0) {
    close(requests[0]);
    close(requests[1]);
    return shell;
  }
  shell.shell = fork();
  if (shell.shell == 0) {
    close(requests[1]);
    close(answers[0]);
    run_shell(setup, argv.data(), in_front, requests[0], answers[1]);
  }
  close(requests[0]);
  close(answers[1]);
  shell.requests = requests[1];
  shell.answers = answers[0];
  int job = -1;
  if (shell.shell > 0 && read_answer(shell.answers, &job, SHELL_PATIENCE_MS) && job > 0) {
    shell.job = job;
  }
  return shell;
}

bool job_still_running(const job_shell &shell) {
  if (shell.job <= 0) return false;
  char request = 'r';
  int answer = 0;
  return write(shell.requests, &request, 1) == 1 &&
         read_answer(shell.answers, &answer, SHELL_PATIENCE_MS) && answer == 1;
}

bool give_terminal_to_job(const job_shell &shell, bool to_job) {
  if (shell.job <= 0) return false;
  char request = to_job ? 'f' : 'b';
  int answer = -1;
  return write(shell.requests, &request, 1) == 1 &&
         read_answer(shell.answers, &answer, SHELL_PATIENCE_MS) && answer == 0;
}

int next_job_status(const job_shell &shell, int timeout_ms) {
  if (shell.job <= 0) return -1;
  char request = 'w';
  if (write(shell.requests, &request, 1) != 1) return -1;
  int status = -1;
  if (read_answer(shell.answers, &status, timeout_ms)) return status;
  kill(shell.job, SIGKILL);
  read_answer(shell.answers, &status, SHELL_PATIENCE_MS);
  return -1;
}

void end_job_shell(job_shell *shell) {
  if (shell->job > 0) kill(shell->job, SIGKILL);
  if (shell->requests >= 0) close(shell->requests);
  if (shell->shell > 0) waitpid(shell->shell, nullptr, 0);
  if (shell->answers >= 0) close(shell->answers);
  *shell = job_shell();
}
