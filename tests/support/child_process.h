// Test support: starts a program as a child in a session of its own, with the
// standard streams, controlling terminal and signal dispositions a test
// chooses, and watches it from the outside. Every routine that waits for or
// signals a process refuses a pid of 0 or less.
#ifndef ZERO_FINDER_CHILD_PROCESS_H_
#define ZERO_FINDER_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

// What the child gets. A stream of -1 is closed in the child; a terminal of
// -1 leaves it without a controlling terminal. Every signal takes its default
// action in the child, but for those it is told to ignore, and none is
// blocked, but for those it is told to block.
struct child_setup {
  std::vector<std::string> command;
  int streams[3] = {-1, -1, -1};
  int terminal = -1;
  bool ignore_hangup = false;
  std::vector<int> ignored_signals;
  std::vector<int> blocked_signals;
  long core_limit = -1;   // RLIMIT_CORE in bytes for the child; -1 leaves it as it is
  std::string directory;  // the child's working directory, when not empty
};

// The child's pid, or -1 when it could not be started.
pid_t start_child(const child_setup &setup);

// The command as execv takes it; valid while setup is. Made before a fork.
std::vector<char *> argument_vector(const child_setup &setup);

// In a process just forked: sets itself up as the setup says and runs argv;
// with new_session it first leads a session of its own, on the setup's
// terminal if there is one. Never returns.
[[noreturn]] void become_child(const child_setup &setup, char *const *argv, bool new_session);

// Waits for the child to end and returns its wait status. Returns -1 when it
// is still running after timeout_ms (it is then killed), and at once when pid
// is not a child of this process (0 or less included).
int wait_child(pid_t pid, int timeout_ms);

// True when the wait status is a normal exit with this code.
bool exited_with(int status, int code);

// True when the child is still running after quiet_ms; false as soon as it
// has ended. The child is left to wait_child, unreaped.
bool still_running(pid_t pid, int quiet_ms);

#endif  // ZERO_FINDER_CHILD_PROCESS_H_
