// Test support: a program run under strace with one of its calls (an ioctl
// unless a test names another system call) held at its exit for a while, so
// that a signal the test sends during the hold lands at a known point of the
// program, whatever the machine's load. strace
// runs as a grandchild (-D): the program stays the child of whoever starts
// it, and a job shell sees its stops and its end as without strace.
#ifndef ZERO_FINDER_HELD_CALL_H_
#define ZERO_FINDER_HELD_CALL_H_

#include <string>
#include <vector>

// Why no call can be held here, or "" when one can.
std::string why_calls_cannot_be_held();

// The command run under strace, its ioctl calls and those of syscall
// written to trace_path, call number held (counted from 1 among the calls of
// syscall; 0 for none) held for hold_ms at its exit.
std::vector<std::string> traced_command(const std::vector<std::string> &command,
                                        const std::string &trace_path, int held, int hold_ms,
                                        const std::string &syscall = "ioctl");

// The ioctl calls of a trace, one line each, in order.
std::vector<std::string> traced_calls(const std::string &trace_path);

// The number (from 1) of the first call of calls, at or after from (counted
// from 1), whose line holds text; 0 when there is none. With last, the last one.
int call_number(const std::vector<std::string> &calls, const std::string &text, int from = 1,
                bool last = false);

// The number (from 1), among the calls of syscall in the trace, of the first
// one made after the first line that holds mark (a signal's line, such as
// "stopped by SIGTSTP"); 0 when there is none.
int call_number_after(const std::string &trace_path, const std::string &syscall,
                      const std::string &mark);

// True once the trace shows that the held call has begun its hold; false
// after timeout_ms.
bool wait_for_hold(const std::string &trace_path, int timeout_ms);

#endif  // ZERO_FINDER_HELD_CALL_H_
