// POSIX.1-2008 is enough: what lies outside it is guarded.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "signal_range.h"
#include "terminal_mode.h"

namespace {

// Signals whose default action ends the process. SIGPIPE is left out: the
// program ignores it, so that a closed pipe is only a failed write.
const int ENDING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// Signals whose default action stops the process and that can be caught.
const int STOPPING_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The real-time signals (where the system has them: macOS and OpenBSD do
// not), whose default action ends the process, and the bound of the signal
// numbers; worked out as the guards go in (SIGRTMIN and SIGRTMAX may be
// calls). NSIG is outside POSIX.1-2008.
signal_numbers guarded;

signal_numbers system_signal_numbers() {
#ifdef NSIG
  const int nsig = NSIG;
#else
  const int nsig = 0;
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  return guarded_signal_numbers(nsig, SIGRTMIN, SIGRTMAX);
#else
  return guarded_signal_numbers(nsig, 0, 0);
#endif
}

int terminal_fd = -1;

// The mode to put back, valid while mode_to_restore is set. Changed only with
// the handled signals blocked, so a handler never sees half of it.
struct termios saved_mode;
volatile sig_atomic_t mode_to_restore = 0;

// Set while the key mode in force was put on from the background, which the
// kernel allows when the parent ignores or blocks SIGTTOU: what the process
// changed there, it puts back there, though another group holds the terminal.
volatile sig_atomic_t keys_set_from_background = 0;

// Key mode as the process set it: a continue that finds it still in force
// knows that nobody changed the mode while the process was stopped, and keeps
// the saved mode. Changed only with the handled signals blocked.
struct termios applied_mode;

// Set by the SIGCONT handler, and by a stop's once the process goes on; the
// wait for input picks it up, and takes the terminal again.
volatile sig_atomic_t continued = 0;

// The continues so far, counted with the flags: a mode read while the count
// has not moved since was read after the last stop.
volatile sig_atomic_t continues = 0;

// A descriptor of the terminal that serves only to set key mode, and that a
// continue closes: key mode built from a mode read before a stop (a SIGSTOP,
// which no mask holds off, may land just before the set) then fails to be
// set, and the mode is read again. -1 outside the wait.
volatile sig_atomic_t keys_fd = -1;

// Set by the SIGCONT handler, and by a stop's once the process goes on, and
// cleared only once key mode is set again with no continue since. Until
// then, the mode in force may be one that a stop has put back or that the
// shell set while the process was stopped (by SIGSTOP too, which no handler
// sees), and it stays unless it is still key mode as the process set it.
volatile sig_atomic_t continued_since_keys_set = 0;

// Every signal that has a handler of ours during the wait; blocked while one
// of the handlers runs.
sigset_t handled_signals;

// The stop signals, held from the check of the continue flag until pselect()
// lets them in.
sigset_t stop_signals;

// The signal mask of the caller, restored at the end. During the wait SIGCONT
// is blocked except inside pselect() and while the terminal is taken, so that
// a continue can never slip in between the check of the flag and the wait for
// input.
sigset_t caller_mask;
sigset_t input_wait_mask;

struct sigaction previous_actions[SIGNAL_LIMIT];
bool handler_installed[SIGNAL_LIMIT];

// The terminal may be written unless another process group is known to hold
// it: a shell that has taken it back while this process was stopped or in the
// background. (With no job control tcgetpgrp fails, and the terminal is ours.)
bool terminal_in_hand() {
  pid_t front = tcgetpgrp(terminal_fd);
  return front < 0 || front == getpgrp();
}

// True when a mode set from the background raises SIGTTOU and stops the
// process; false when the parent ignores or blocks SIGTTOU, and the kernel
// lets the set go through from there.
bool background_set_stops() {
  return handler_installed[SIGTTOU] && sigismember(&caller_mask, SIGTTOU) != 1;
}

bool same_mode(const struct termios &a, const struct termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Reads the mode in force into *mode, zeroed first: a C library may fill
// only part of it (musl leaves the control characters past the kernel's own
// and its speed fields as they were), and same_mode() compares all of them.
// Async-signal-safe (memset is, as of POSIX.1-2008's second corrigendum).
bool read_mode(struct termios *mode) {
  memset(mode, 0, sizeof *mode);
  return tcgetattr(terminal_fd, mode) == 0;
}

// True when a continue is pending: one that came while SIGCONT was blocked
// (as it is during a stop's handler, and outside the wait for input).
bool continue_pending() {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// A continue that came while SIGCONT was blocked is still pending: it is
// taken now, and its handler notes it.
void take_pending_continue() {
  sigset_t continue_only, outside;
  sigemptyset(&continue_only);
  sigaddset(&continue_only, SIGCONT);
  sigprocmask(SIG_UNBLOCK, &continue_only, &outside);
  sigprocmask(SIG_SETMASK, &outside, nullptr);
}

// True when a continue has come since key mode was last set: noted by its
// handler, or still pending.
bool continued_since_keys_were_set() { return continued_since_keys_set || continue_pending(); }

// The mode in force as read by put_saved_mode_back(), which runs with the
// handled signals blocked.
struct termios mode_found;

// Puts the saved mode back, where it is still this process's to put back:
// over key mode as the process set it, whoever holds the terminal, unless a
// set from the background would stop the process; and over another mode only
// while the process holds the terminal (or put key mode on from the
// background), no continue has come since key mode was set, and the mode has
// no line input, so that it is key mode changed in part by someone else. A
// stop has otherwise put the saved mode back already, or the shell has set
// its own since, and the mode in force stays. (A mode with line input is
// never key mode: that holds even where an emulator hides a pending
// continue.) True when the saved mode went back. Async-signal-safe, as is
// everything the handlers below call; called with the handled signals blocked.
bool put_saved_mode_back() {
  if (!mode_to_restore) return false;
  bool in_hand = terminal_in_hand();
  // The handlers' mask holds SIGTTOU off, and the kernel would let a set from
  // the background through: it is left where the caller's SIGTTOU would stop it.
  if (!in_hand && background_set_stops()) return false;
  bool found = read_mode(&mode_found);
  if (found && same_mode(mode_found, applied_mode)) {
    return tcsetattr(terminal_fd, TCSANOW, &saved_mode) == 0;
  }
  if (!(keys_set_from_background || in_hand)) return false;
  if (found && ((mode_found.c_lflag & ICANON) || continued_since_keys_were_set())) return false;
  return tcsetattr(terminal_fd, TCSANOW, &saved_mode) == 0;
}

// Lets the signal take its default action now: it ends or stops the process
// here, inside the handler. Async-signal-safe.
void take_default_action(int signal_number) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

void install_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = handled_signals;
  action.sa_flags = 0;  // no SA_RESTART: a stop must interrupt the wait for input
  handler_installed[signal_number] = sigaction(signal_number, &action, nullptr) == 0;
}

// The process dies by the signal that it got, as if it had no handler, so its
// status names the signal and a core is dumped where the default dumps one.
void restore_and_end(int signal_number) {
  int saved_errno = errno;
  put_saved_mode_back();
  take_default_action(signal_number);
  errno = saved_errno;
}

// What a continue changes: the wait takes the terminal again, no mode goes
// back over another until it has, and a mode read before it is read again.
// Async-signal-safe; errno is the caller's to keep.
void note_continued() {
  continued_since_keys_set = 1;
  continued = 1;
  continues = continues == SIG_ATOMIC_MAX ? 0 : continues + 1;
  if (keys_fd >= 0) close(keys_fd);
}

// The shell gets its terminal back as it was. Once the process goes on (or
// at once, in an orphaned process group, where the stop is dropped), it has
// been continued, whether or not the SIGCONT's own handler ever runs: a stop
// signal that comes before it discards the SIGCONT, which this handler holds
// off. The wait for input then puts key mode on again.
void restore_and_stop(int signal_number) {
  int saved_errno = errno;
  put_saved_mode_back();
  keys_set_from_background = 0;
  take_default_action(signal_number);
  install_handler(signal_number, restore_and_stop);
  note_continued();
  errno = saved_errno;
}

void note_continue(int) {
  int saved_errno = errno;
  note_continued();
  errno = saved_errno;
}

// A signal that the parent left ignored stays ignored. SIGCONT continues the
// process whatever its action, so a handler of ours only notes that.
void guard_signal(int signal_number, void (*handler)(int)) {
  if (signal_number < 1 || signal_number >= guarded.end) return;
  handler_installed[signal_number] = false;
  if (sigaction(signal_number, nullptr, &previous_actions[signal_number]) != 0) return;
  if (previous_actions[signal_number].sa_handler == SIG_IGN && signal_number != SIGCONT) return;
  install_handler(signal_number, handler);
}

void add_handled_signals() {
  sigemptyset(&handled_signals);
  for (int signal_number : ENDING_SIGNALS) sigaddset(&handled_signals, signal_number);
  for (int signal_number = guarded.first_realtime; signal_number <= guarded.last_realtime;
       ++signal_number) {
    sigaddset(&handled_signals, signal_number);
  }
  sigemptyset(&stop_signals);
  for (int signal_number : STOPPING_SIGNALS) {
    sigaddset(&handled_signals, signal_number);
    sigaddset(&stop_signals, signal_number);
  }
  sigaddset(&handled_signals, SIGCONT);
}

void install_guards() {
  guarded = system_signal_numbers();
  add_handled_signals();
  sigset_t continue_only;
  sigemptyset(&continue_only);
  sigaddset(&continue_only, SIGCONT);
  // The wait's mask is the caller's without SIGCONT: the mask in force once
  // SIGCONT is unblocked, read back as SIGCONT is blocked again. (SIGCONT
  // still has the action it came with meanwhile, which a continue ignores.)
  sigprocmask(SIG_UNBLOCK, &continue_only, &caller_mask);
  sigprocmask(SIG_BLOCK, &continue_only, &input_wait_mask);
  continued = 0;

  for (int signal_number : ENDING_SIGNALS) guard_signal(signal_number, restore_and_end);
  for (int signal_number = guarded.first_realtime; signal_number <= guarded.last_realtime;
       ++signal_number) {
    guard_signal(signal_number, restore_and_end);
  }
  for (int signal_number : STOPPING_SIGNALS) guard_signal(signal_number, restore_and_stop);
  guard_signal(SIGCONT, note_continue);
}

void remove_guards() {
  for (int signal_number = 1; signal_number < guarded.end; ++signal_number) {
    if (handler_installed[signal_number]) {
      sigaction(signal_number, &previous_actions[signal_number], nullptr);
      handler_installed[signal_number] = false;
    }
  }
  sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
}

// Once the guards are gone, so that no continue closes it meanwhile.
void close_keys_fd() {
  if (keys_fd >= 0) close(keys_fd);
  keys_fd = -1;
}

void set_saved_mode(const struct termios &mode) {
  sigset_t outside;
  sigprocmask(SIG_BLOCK, &handled_signals, &outside);
  saved_mode = mode;
  mode_to_restore = 1;
  sigprocmask(SIG_SETMASK, &outside, nullptr);
}

// Non-canonical, no echo, no signal or flow-control keys, one byte at a
// time, blocking. The input translation of line ends (ICRNL, INLCR, IGNCR)
// stays as the user had it, so that an Enter typed after the key waits in the
// input queue as the user's own mode takes it, and ends a line for a shell
// that reads whole lines; the Enter that ends the wait may be read as 10.
struct termios key_mode(const struct termios &mode) {
  struct termios keys = mode;
  keys.c_iflag &= ~(IXON | IXOFF | ISTRIP);
  keys.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return keys;
}

// Notes key mode as about to be put on, just before it is set: from then
// on, the saved mode is the one to put back over it. Until it is set, a mode
// in force that a continue may have left stays (see keys_set_since()). What
// a continue compares the mode in force against is key mode as the process
// set it, not as read back afterwards: a SIGSTOP, which no mask holds off,
// may come before such a read, and the mode read be one that a shell set
// meanwhile. The terminal keeps the mode as set: it is a mode read from the
// terminal, with only line discipline flags and VMIN and VTIME changed.
void note_keys_set(const struct termios &keys, bool from_background) {
  sigset_t outside;
  sigprocmask(SIG_BLOCK, &handled_signals, &outside);
  keys_set_from_background = from_background;
  applied_mode = keys;
  sigprocmask(SIG_SETMASK, &outside, nullptr);
}

// Key mode is set, and no continue has come since the mode was read (the
// count is continues_before then): a mode in force other than key mode as
// set is now key mode changed in part.
void keys_set_since(int continues_before) {
  sigset_t outside;
  sigprocmask(SIG_BLOCK, &handled_signals, &outside);
  if (continues == continues_before) continued_since_keys_set = 0;
  sigprocmask(SIG_SETMASK, &outside, nullptr);
}

// Saves the mode in force and puts key mode on, once the process holds the
// terminal. A stop can come anywhere in between: a stop signal that the
// process catches has its handler run at once, before key mode is set, and
// leaves any mode but key mode as set; a SIGSTOP is seen by its continue.
// Either continue has the mode read again, and closes the descriptor that key
// mode is set on, so that key mode built from the mode read before the stop
// fails to be set. (A stop signal right after the continue may discard the
// SIGCONT before its handler runs; the stop's own handler runs then, as the
// process goes on.) From the background, setting the mode raises SIGTTOU,
// which stops the process until a shell hands it the terminal and continues
// it; the set then fails with EINTR, and the mode is read again, so the one
// saved is the one in force at the front. Where the parent ignores or blocks
// SIGTTOU, the mode is set from the background, and the wait goes on there.
bool take_terminal() {
  for (;;) {
    sigset_t outside;
    sigprocmask(SIG_SETMASK, &input_wait_mask, &outside);  // a pending continue is noted here
    int continues_before = continues;
    continued = 0;
    struct termios current;
    if (dup2(terminal_fd, keys_fd) != keys_fd || !read_mode(&current)) {
      sigprocmask(SIG_SETMASK, &outside, nullptr);
      return false;
    }
    if (!(mode_to_restore && same_mode(current, applied_mode))) set_saved_mode(current);
    struct termios keys = key_mode(saved_mode);
    bool in_front = terminal_in_hand();
    note_keys_set(keys, !in_front && !background_set_stops());
    bool set = tcsetattr(keys_fd, TCSANOW, &keys) == 0;
    int set_errno = errno;
    if (set) keys_set_since(continues_before);
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    if (continues != continues_before) continue;
    if (set) return true;
    if (set_errno != EINTR) return false;
  }
}

}  // namespace

bool key_mode_on(int fd) {
  if (fd < 0 || fd >= FD_SETSIZE) return false;  // out of pselect()'s reach
  terminal_fd = fd;
  mode_to_restore = 0;
  keys_set_from_background = 0;
  continued_since_keys_set = 0;
  memset(&applied_mode, 0, sizeof applied_mode);
  keys_fd = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (keys_fd < 0) return false;
  install_guards();
  if (take_terminal()) return true;
  mode_to_restore = 0;
  remove_guards();
  close_keys_fd();
  return false;
}

bool terminal_input_ready(int timeout_ms) {
  struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  for (;;) {
    // The stop signals are held from the check of the flag until pselect()
    // lets them in: a stop that the kernel drops, in an orphaned process
    // group, has no continue after it, and one taken in between would leave
    // the wait going in the mode that its handler put back.
    sigset_t outside;
    sigprocmask(SIG_BLOCK, &stop_signals, &outside);
    if (continued) {
      sigprocmask(SIG_SETMASK, &outside, nullptr);
      if (!take_terminal()) return false;
      continue;
    }
    fd_set input;
    FD_ZERO(&input);
    FD_SET(terminal_fd, &input);
    int ready = pselect(terminal_fd + 1, &input, nullptr, nullptr,
                        timeout_ms < 0 ? nullptr : &limit, &input_wait_mask);
    int wait_errno = errno;
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    if (ready > 0) {
      // Input that came with a continue is read only once the terminal is
      // taken again, in key mode.
      take_pending_continue();
      if (!continued) return true;
      continue;
    }
    if (ready == 0 || wait_errno != EINTR) return false;
  }
}

// With the handled signals blocked, so that neither a stop nor an ending
// signal can come in between the check and the set; one that is pending
// takes its default action once the mode is back and the guards are gone.
bool key_mode_off() {
  sigprocmask(SIG_BLOCK, &handled_signals, nullptr);
  bool restored = put_saved_mode_back();
  mode_to_restore = 0;
  keys_set_from_background = 0;
  remove_guards();
  close_keys_fd();
  return restored;
}
