// Test support: starts a program as a child in a session of its own, with the
// standard streams and the controlling terminal a test chooses, and watches
// it from the outside.
#ifndef ZERO_FINDER_CHILD_RUN_H_
#define ZERO_FINDER_CHILD_RUN_H_

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

// What the child gets. A stream of -1 is closed in the child; a terminal of
// -1 leaves it without a controlling terminal. Every signal takes its default
// action in the child, but for those it is told to ignore.
struct child_setup {
  std::vector<std::string> command;
  int streams[3] = {-1, -1, -1};
  int terminal = -1;
  bool ignore_hangup = false;
  std::vector<int> ignored_signals;
  long core_limit = -1;   // RLIMIT_CORE in bytes for the child; -1 leaves it as it is
  std::string directory;  // the child's working directory, when not empty
};

pid_t start_child(const child_setup &setup);

// Waits for the child to end and returns its wait status, or -1 when it is
// still running after timeout_ms (it is then killed).
int wait_child(pid_t pid, int timeout_ms);

// True when the wait status is a normal exit with this code.
bool exited_with(int status, int code);

// True when the child is still running after waiting quiet_ms for it.
bool still_running(pid_t pid, int quiet_ms);

// A pseudo-terminal: the master end the test types into and reads from, and
// the slave end the child gets.
struct terminal_pair {
  int master = -1;
  int slave = -1;
};

terminal_pair open_terminal();
void close_terminal(terminal_pair *pair);

// Reads from fd until its text contains needle or timeout_ms passes; returns
// everything read.
std::string read_until(int fd, const std::string &needle, int timeout_ms);

// Everything that can be read from fd within quiet_ms of the last byte.
std::string read_available(int fd, int quiet_ms);

// True once the terminal has left canonical mode, that is, once the program
// is in its key wait; false after timeout_ms.
bool wait_for_key_mode(int terminal, int timeout_ms);

// The bytes waiting in the terminal's input queue, read without blocking.
std::string pending_input(int terminal);

bool same_mode(const struct termios &a, const struct termios &b);

// A stand-in for a job-control shell: the leader of a session of its own whose
// controlling terminal is setup.terminal. It runs setup.command as its one job,
// in a process group of its own, hands the terminal to that group or takes it
// back on request, and reports the job's wait statuses, stops included. The
// test sends the job its signals itself, as a shell's kill would.
struct job_shell {
  pid_t shell = -1;
  pid_t job = -1;
  int requests = -1;
  int answers = -1;
};

// Starts the shell and its job, with the terminal in the job's hands or not.
job_shell start_job(const child_setup &setup, bool in_front);

// Hands the terminal to the job (true) or takes it back for the shell (false).
bool give_terminal_to_job(const job_shell &shell, bool to_job);

// The job's next wait status (a stop counts), or -1 when there is none within
// timeout_ms (the job is then killed).
int next_job_status(const job_shell &shell, int timeout_ms);

// Kills the job if it is still there, and ends the shell.
void end_job_shell(job_shell *shell);

// The whole content of a file.
std::string file_text(const std::string &path);

#endif  // ZERO_FINDER_CHILD_RUN_H_
