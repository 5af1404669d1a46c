// Random schedules of job control played against the program, as a shell and
// its user would: stops and continues, fg and bg, the shell changing the
// terminal's mode, stray signals, keys split across writes, typeahead, and a
// final key or ending signal. After every event the terminal and the job are
// checked against what the man page promises, worked out by a model of the
// terminal's mode that holds whenever the program's own steps land.
//
// A fixed set of trials runs by default; STRESS_TRIALS=N runs trials 1 to N,
// and STRESS_SEED=S replays trial S alone. A failure names its trial number and the
// schedule, with what was expected against what was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "job_shell.h"
#include "patience.h"
#include "program_under_test.h"
#include "pseudo_terminal.h"
#include "read_text.h"
#include "scratch_folder.h"

namespace {

const int PATIENCE_MS = 10000;  // for things that must happen
const int ECHO_QUIET_MS = 50;  // how long the screen must stay blank for a key to count as unechoed
const int IDLE_MS = 100;  // a pause in which the waiting program must use little processor time

// Trials run by default: natively, under an emulator (each run far slower),
// and under memcheck, where only the schedules without stops or deaths run
// (valgrind takes those over; see the terminal suite's own skips).
const int NATIVE_TRIALS = 100;
const int EMULATED_TRIALS = 60;
const int MEMCHECK_TRIALS = 20;

// The variables that choose the trials: one to replay, or how many to run.
const char REPLAY_VARIABLE[] = "STRESS_SEED";
const char COUNT_VARIABLE[] = "STRESS_TRIALS";

long now_us() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000L + now.tv_nsec / 1000L;
}

// The trial's own random numbers, the same for a trial number on every system.
struct random_numbers {
  uint64_t state;
  uint64_t next() {  // splitmix64
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T, size_t N>
  const T &pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }
};

std::string signal_name(int number) {
  const struct {
    int number;
    const char *name;
  } names[] = {
      {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},     {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
      {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},   {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
      {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"},   {SIGUSR2, "SIGUSR2"}, {SIGPIPE, "SIGPIPE"},
      {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},   {SIGCHLD, "SIGCHLD"}, {SIGCONT, "SIGCONT"},
      {SIGSTOP, "SIGSTOP"}, {SIGTSTP, "SIGTSTP"},   {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},
      {SIGURG, "SIGURG"},   {SIGXCPU, "SIGXCPU"},   {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"}, {SIGWINCH, "SIGWINCH"}, {SIGSYS, "SIGSYS"},
#ifdef SIGPWR
      {SIGPWR, "SIGPWR"},
#endif
  };
  for (const auto &name : names) {
    if (name.number == number) return name.name;
  }
  int first, last;
  program_realtime_signals(&first, &last);
  if (number == first) return "SIGRTMIN";
  if (number == last) return "SIGRTMAX";
  return "signal " + std::to_string(number);
}

// The input flags that translate line ends, which key mode leaves as the
// user had them.
const tcflag_t LINE_END_FLAGS = INLCR | IGNCR | ICRNL;

// A cooked mode as a user or a shell might set, from the terminal's usual one;
// with raw, at times one without line input or echo, as a line editor sets
// (its read timeout tells it from key mode).
struct termios random_mode(random_numbers *random, const struct termios &usual, bool raw = false) {
  struct termios mode = usual;
  if (raw && random->chance(50)) {
    mode.c_lflag &= ~(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 1;
  }
  const tcflag_t local_toggles[] = {ECHOCTL, ECHOKE, ECHOE};
  const tcflag_t input_toggles[] = {IXANY, IMAXBEL, IUTF8};
  for (tcflag_t flag : local_toggles) {
    if (random->chance(50)) mode.c_lflag ^= flag;
  }
  for (tcflag_t flag : input_toggles) {
    if (random->chance(50)) mode.c_iflag ^= flag;
  }
  const tcflag_t line_ends[] = {ICRNL, ICRNL, IGNCR | ICRNL, INLCR | ICRNL, 0};
  mode.c_iflag = (mode.c_iflag & ~LINE_END_FLAGS) | random->pick(line_ends);
  const cc_t erase[] = {127, 8};
  const cc_t kill_line[] = {21, 24};
  mode.c_cc[VERASE] = random->pick(erase);
  mode.c_cc[VKILL] = random->pick(kill_line);
  return mode;
}

// A mode that random_mode() made, told by what it changed.
std::string describe_mode(const struct termios &mode, const struct termios &usual) {
  const struct {
    bool local;
    tcflag_t bit;
    const char *name;
  } flags[] = {
      {true, ICANON, "icanon"},    {true, ECHO, "echo"},    {true, ECHOCTL, "echoctl"},
      {true, ECHOKE, "echoke"},    {true, ECHOE, "echoe"},  {false, IXANY, "ixany"},
      {false, IMAXBEL, "imaxbel"}, {false, IUTF8, "iutf8"}, {false, INLCR, "inlcr"},
      {false, IGNCR, "igncr"},     {false, ICRNL, "icrnl"},
  };
  std::string changes;
  for (const auto &flag : flags) {
    tcflag_t now = (flag.local ? mode.c_lflag : mode.c_iflag) & flag.bit;
    tcflag_t before = (flag.local ? usual.c_lflag : usual.c_iflag) & flag.bit;
    if (now != before)
      changes += std::string(changes.empty() ? "" : " ") + (now ? "" : "-") + flag.name;
  }
  if (mode.c_cc[VERASE] != usual.c_cc[VERASE]) {
    changes +=
        std::string(changes.empty() ? "" : " ") + "erase " + std::to_string(mode.c_cc[VERASE]);
  }
  if (mode.c_cc[VKILL] != usual.c_cc[VKILL]) {
    changes += std::string(changes.empty() ? "" : " ") + "kill " + std::to_string(mode.c_cc[VKILL]);
  }
  if (mode.c_cc[VTIME] != usual.c_cc[VTIME]) {
    changes += std::string(changes.empty() ? "" : " ") + "time " + std::to_string(mode.c_cc[VTIME]);
  }
  std::string rest = mode_difference(usual, mode);
  return changes.empty() && rest.empty() ? "the usual mode" : "mode [stty " + changes + "]";
}

// Bytes as the terminal's input side takes them in a mode: its line-end
// translation.
std::string as_received(const std::string &typed, const struct termios &mode) {
  std::string received;
  for (char c : typed) {
    if (c == '\r') {
      if (mode.c_iflag & IGNCR) continue;
      received += (mode.c_iflag & ICRNL) ? '\n' : '\r';
    } else if (c == '\n' && (mode.c_iflag & INLCR)) {
      received += '\r';
    } else {
      received += c;
    }
  }
  return received;
}

// What the man page promises of key mode, set from the mode to restore: no
// line input, no echo, no signal keys, one byte at a time, line ends
// translated as the user's own mode does, and nothing else changed but flow
// control and the extended input keys. Empty when found is such a mode.
std::string key_mode_difference(const struct termios &restore, const struct termios &found) {
  struct termios expected = restore;
  expected.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  expected.c_iflag &= ~(IXON | IXOFF | ISTRIP);
  expected.c_cc[VMIN] = 1;
  expected.c_cc[VTIME] = 0;
  return mode_difference(expected, found);
}

bool shows_key_mode(const struct termios &mode) {
  return !(mode.c_lflag & ICANON) && mode.c_cc[VMIN] == 1 && mode.c_cc[VTIME] == 0;
}

// Processor time the process has used so far, in clock ticks; -1 when it
// cannot be read.
long processor_ticks(pid_t pid) {
  std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
  size_t end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return -1;
  // After the name: state (field 3) ... utime (14), stime (15).
  long utime = 0, stime = 0;
  const char *rest = stat.c_str() + end_of_name + 2;
  if (sscanf(rest, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2) {
    return -1;
  }
  return utime + stime;
}

// Whether the process sleeps in a system call, as the waiting program does
// in pselect() between its steps (an emulator runs the program's pselect()
// as its own; a 32-bit program's call has another number than the tests'),
// as far as the system shows it: Linux's /proc/PID/syscall gives the number
// of the call a process sleeps in, and "running" while it runs.
enum sleep_seen { SLEEPING, NOT_SLEEPING, NOT_SHOWN };

sleep_seen sleeping_in_pselect(pid_t pid) {
  std::string call = file_text("/proc/" + std::to_string(pid) + "/syscall");
  if (call.empty()) return NOT_SHOWN;
  return call[0] >= '0' && call[0] <= '9' ? SLEEPING : NOT_SLEEPING;
}

// The number of the system call the process is in, or "running", as
// /proc/PID/syscall shows it.
std::string system_call_of(pid_t pid) {
  std::string call = file_text("/proc/" + std::to_string(pid) + "/syscall");
  return call.substr(0, call.find(' '));
}

// Why SIGSTOP is left out of the schedules here, or "" when it is not.
std::string why_no_sigstop() {
  if (sleeping_in_pselect(getpid()) != NOT_SHOWN) return "";
  return "the system does not show where a process sleeps (/proc/PID/syscall), and a SIGSTOP "
         "is sent only once the program sleeps in its wait";
}

// The keys a trial may end with, each typed in one write or split in two.
const struct {
  const char *name;
  const char *bytes;
  int split_at;  // 0: one write
} KEYS[] = {
    {"x", "x", 0},
    {"Ctrl+C", "\x03", 0},
    {"Ctrl+Z", "\x1a", 0},
    {"Enter", "\r", 0},
    {"Up, split after Escape", "\x1b[A", 1},
    {"Up", "\x1b[A", 0},
    {"F1 (SS3), split after Escape O", "\x1bOP", 2},
    {"F5, split inside", "\x1b[15~", 3},
    {"Ctrl+Right, split after Escape", "\x1b[1;5C", 1},
    {"Alt+x, split", "\x1bx", 1},
    {"e acute, split between its bytes", "\xc3\xa9", 1},
    {"e acute", "\xc3\xa9", 0},
};

const char *const TYPEAHEAD[] = {"", "", "yz", "ls\r", "q\n", "ab\r\n"};

// One trial: its schedule, told as it goes, and the first broken promise.
class trial {
 public:
  trial(uint64_t number, const terminal_pair &pair, const std::string &scratch)
      : pair_(pair), scratch_(scratch) {
    random_.state = number;
    program_realtime_signals(&realtime_first_, &realtime_last_);
    sigstop_allowed_ = why_no_sigstop().empty();
  }

  ~trial() { end_job_shell(&shell_); }

  // Plays the trial; empty when every promise held, else what broke.
  std::string play() {
    if (!start()) return failure_;
    int events = random_.below(8);
    for (int i = 0; i < events && failure_.empty(); ++i) middle_event();
    if (failure_.empty()) final_event();
    return failure_;
  }

  const std::string &schedule() const { return schedule_; }

 private:
  // What the model knows of the terminal's mode in force: key mode as the
  // program sets it from the mode to restore, or a mode set by the program
  // from before, a stop or the shell.
  struct mode_in_force {
    bool keys = false;
    struct termios mode;
  };

  enum job_state { RUNNING, STOPPED };

  void note(const std::string &event) {
    if (!schedule_.empty()) schedule_ += "; ";
    schedule_ += event;
  }

  bool fail(const std::string &what) {
    if (failure_.empty()) failure_ = what;
    return false;
  }

  bool expect_mode(const char *when) {
    struct termios found;
    if (tcgetattr(pair_.slave, &found) != 0) return fail(std::string(when) + ": no mode to read");
    std::string difference = in_force_.keys ? key_mode_difference(restore_, found)
                                            : mode_difference(in_force_.mode, found);
    if (difference.empty()) return true;
    return fail(std::string(when) + ": expected " +
                (in_force_.keys ? "key mode from " + describe_mode(restore_, usual_)
                                : describe_mode(in_force_.mode, usual_)) +
                ", found " + difference + " (expected against found)");
  }

  bool expect_status(int status, const std::string &expected, bool matches) {
    if (matches) return true;
    std::string found = status == -1         ? "no change within the patience"
                        : WIFSTOPPED(status) ? "stopped by " + signal_name(WSTOPSIG(status))
                        : WIFSIGNALED(status)
                            ? "killed by " + signal_name(WTERMSIG(status))
                            : "exit status " + std::to_string(WEXITSTATUS(status));
    return fail("expected the job " + expected + ", found it " + found);
  }

  bool expect_stopped_by(int signal_number) {
    int status = next_job_status(shell_, PATIENCE_MS);
    return expect_status(status, "stopped by " + signal_name(signal_number),
                         status != -1 && WIFSTOPPED(status) && WSTOPSIG(status) == signal_number);
  }

  bool expect_still_waiting(const char *when) {
    if (job_still_running(shell_)) return true;
    int status = next_job_status(shell_, 0);
    expect_status(status, "still waiting", false);
    failure_ = std::string(when) + ": " + failure_;
    return false;
  }

  // Waits until the program shows key mode after a continue at the front.
  bool await_key_mode(const char *when) {
    long deadline = now_ms() + PATIENCE_MS;
    struct termios mode;
    while (tcgetattr(pair_.slave, &mode) == 0 && !shows_key_mode(mode)) {
      if (!job_still_running(shell_)) return expect_still_waiting(when);
      if (now_ms() >= deadline) {
        return fail(std::string(when) + ": key mode never came, found " +
                    describe_mode(mode, usual_));
      }
      sleep_ms(1);
    }
    taking_pending_ = false;
    return expect_mode(when);
  }

  bool await_sleep_in_the_wait(const char *when) {
    long deadline = now_ms() + PATIENCE_MS;
    while (sleeping_in_pselect(shell_.job) != SLEEPING) {
      if (!job_still_running(shell_)) return expect_still_waiting(when);
      if (now_ms() >= deadline)
        return fail(std::string(when) + ": the program never went back to its wait");
      sleep_ms(1);
    }
    return true;
  }

  bool start() {
    tcgetattr(pair_.slave, &usual_);
    struct termios first = random_mode(&random_, usual_);
    const int ignorable[] = {0, 0, 0, SIGINT, SIGHUP};
    ignored_ = random_.pick(ignorable);
    // Where the parent ignores or blocks SIGTTOU, the program sets its mode
    // from the background too: such a trial starts at the front, and goes to
    // the background only in a continue that a SIGSTOP cuts short.
    enum { SIGTTOU_DEFAULT, SIGTTOU_IGNORED, SIGTTOU_BLOCKED };
    const int sigttou_kinds[] = {SIGTTOU_DEFAULT, SIGTTOU_DEFAULT, SIGTTOU_IGNORED,
                                 SIGTTOU_BLOCKED};
    int sigttou = random_.pick(sigttou_kinds);
    background_sets_ = sigttou != SIGTTOU_DEFAULT;
    bool in_front = restricted() || background_sets_ || random_.chance(75);
    tcsetattr(pair_.slave, TCSANOW, &first);
    child_setup setup;
    setup.command = program_command();
    setup.terminal = pair_.slave;
    for (int &stream : setup.streams) stream = pair_.slave;
    if (ignored_ != 0) setup.ignored_signals.push_back(ignored_);
    if (sigttou == SIGTTOU_IGNORED) setup.ignored_signals.push_back(SIGTTOU);
    if (sigttou == SIGTTOU_BLOCKED) setup.blocked_signals.push_back(SIGTTOU);
    setup.core_limit = 1;  // no core file for the crash signals, wherever the system writes them
    setup.directory = scratch_;
    note(std::string("start ") + (in_front ? "in the front" : "in the background") + " in " +
         describe_mode(first, usual_) +
         (ignored_ != 0 ? ", " + signal_name(ignored_) + " ignored by the parent" : "") +
         (sigttou == SIGTTOU_IGNORED   ? ", SIGTTOU ignored by the parent"
          : sigttou == SIGTTOU_BLOCKED ? ", SIGTTOU blocked by the parent"
                                       : ""));
    restore_ = first;
    in_force_.mode = first;
    shell_ = start_job(setup, in_front);
    if (shell_.job <= 0) return fail("the job could not be started");
    if (in_front) {
      holds_terminal_ = true;
      state_ = RUNNING;
      in_force_.keys = true;
      taking_pending_ = true;
      return await_key_mode("at the start");
    }
    // It stops as it would take the terminal, leaving the mode alone.
    state_ = STOPPED;
    had_stop_ = true;
    holds_terminal_ = false;
    if (!expect_stopped_by(SIGTTOU)) return false;
    return expect_mode("stopped at the start in the background");
  }

  // Under memcheck only keys, stray signals and pauses.
  bool restricted() const { return under_memcheck(); }

  void middle_event() {
    read_available(pair_.master, 0);  // the line, and nothing else, on the screen
    enum { STOP, CONTINUE, SHELL_MODE, STRAY, PAUSE };
    int roll = random_.below(100);
    int kind = roll < 15           ? STRAY
               : roll < 25         ? PAUSE
               : state_ == RUNNING ? STOP
               : roll < 65         ? SHELL_MODE
                                   : CONTINUE;
    if (restricted()) kind = roll < 50 ? STRAY : PAUSE;
    switch (kind) {
      case STOP:
        stop();
        break;
      case CONTINUE:
        continue_job(random_.chance(background_sets_ ? 40 : 70));
        break;
      case SHELL_MODE:
        shell_sets_mode();
        break;
      case STRAY:
        stray_signal();
        break;
      default:
        pause();
    }
  }

  // A stop signal that the program catches, SIGTTOU only where it stops.
  int catchable_stop() {
    const int stops[] = {SIGTSTP, SIGTTIN, SIGTTOU};
    int signal_number = random_.pick(stops);
    return signal_number == SIGTTOU && background_sets_ ? SIGTSTP : signal_number;
  }

  void stop() {
    int signal_number = random_.chance(20) && sigstop_allowed_ ? SIGSTOP : catchable_stop();
    if (signal_number == SIGSTOP) {
      // No mask holds SIGSTOP off: one that lands while the program takes
      // the terminal, between reading the mode and setting key mode, lets a
      // shell's change go unseen, and where one lands before or after key
      // mode is set shows in the mode. The model sends it once the program
      // has gone back to waiting.
      if (taking_pending_ && !await_key_mode("before SIGSTOP")) return;
      if (!await_sleep_in_the_wait("before SIGSTOP")) return;
    }
    stop_by(signal_number, "");
  }

  void stop_by(int signal_number, const char *how) {
    note(signal_name(signal_number) + how);
    if (kill(shell_.job, signal_number) != 0) return (void)fail("kill failed");
    if (!expect_stopped_by(signal_number)) return;
    had_stop_ = true;
    last_stop_ = signal_number;
    state_ = STOPPED;
    taking_pending_ = false;
    // A stop it can catch gives the terminal back as the program found it;
    // SIGSTOP leaves the mode as it is.
    if (signal_number != SIGSTOP && holds_terminal_ && in_force_.keys) {
      in_force_.keys = false;
      in_force_.mode = restore_;
    }
    expect_mode(("stopped by " + signal_name(signal_number)).c_str());
  }

  // fg (to_front) or bg, or a plain continue where the job still holds the
  // terminal.
  void continue_job(bool to_front) {
    if (background_sets_ && !to_front) {
      if (sigstop_allowed_) return continue_cut_short();
      to_front = true;
    }
    if (to_front && !holds_terminal_) {
      if (!give_terminal_to_job(shell_, true)) return (void)fail("the shell could not hand over");
      holds_terminal_ = true;
    }
    // A stop at once is most telling after the shell's raw mode, which the
    // program must leave.
    bool raw = !(in_force_.mode.c_lflag & ICANON) && !in_force_.keys;
    bool awaited = random_.chance(raw ? 20 : 50);
    note(to_front          ? std::string("fg") + (awaited ? "" : " (key mode not awaited)")
         : holds_terminal_ ? "SIGCONT, the job holding the terminal"
                           : "bg");
    if (kill(shell_.job, SIGCONT) != 0) return (void)fail("kill failed");
    if (!holds_terminal_) {
      // From the background it stops again as it would take the terminal.
      if (!expect_stopped_by(SIGTTOU)) return;
      expect_mode("stopped again in the background");
      return;
    }
    // At the front it takes the mode in force as the one to restore, unless
    // that is still its key mode.
    state_ = RUNNING;
    retake_unseen_ = in_force_.keys;
    if (!in_force_.keys) restore_ = in_force_.mode;
    in_force_.keys = true;
    taking_pending_ = true;
    if (!awaited && random_.chance(raw ? 90 : 50)) {
      // It may not have taken the terminal yet; the stop may discard the
      // continue before the program's handler of it runs. Another stop
      // signal than the one it stopped by, whose handler is still to go on.
      int signal_number = catchable_stop();
      while (signal_number == last_stop_) signal_number = catchable_stop();
      stop_by(signal_number, " at once");
    } else if (awaited) {
      await_key_mode("after the continue");
    }
  }

  // bg, and a SIGSTOP a moment after the program has gone on (once it is in
  // another system call than the one it was stopped in), which lands where
  // the program is in taking the terminal from the background; the shell
  // then sets its mode twice, over whatever the program set. A few times
  // over: each stop finds the mode the shell set last, or key mode from it.
  void continue_cut_short() {
    if (holds_terminal_) {
      note("the shell takes the terminal");
      if (!give_terminal_to_job(shell_, false)) return (void)fail("the shell could not take it");
      holds_terminal_ = false;
    }
    for (int times = 4 + random_.below(12); times > 0 && failure_.empty(); --times) {
      int delay_us = random_.below(12);
      note("bg, cut short by SIGSTOP " + std::to_string(delay_us) +
           " us after the program goes on");
      std::string stopped_in = system_call_of(shell_.job);
      if (kill(shell_.job, SIGCONT) != 0) return (void)fail("kill failed");
      // Should it not get to run soon, the stop comes all the same.
      long gone_on = now_us(), deadline = gone_on + 20000;
      while (system_call_of(shell_.job) == stopped_in && (gone_on = now_us()) < deadline) {
      }
      while (now_us() < gone_on + delay_us) {
      }
      if (kill(shell_.job, SIGSTOP) != 0) return (void)fail("kill failed");
      if (!expect_stopped_by(SIGSTOP)) return;
      last_stop_ = SIGSTOP;
      struct termios found;
      if (tcgetattr(pair_.slave, &found) != 0) return (void)fail("no mode to read");
      const struct termios &last = in_force_.keys ? restore_ : in_force_.mode;
      if (!(key_mode_difference(last, found).empty() ||
            (!in_force_.keys && mode_difference(last, found).empty()))) {
        return (void)fail("stopped by SIGSTOP: expected " + describe_mode(last, usual_) +
                          " or key mode from it, found " + key_mode_difference(last, found) +
                          " (expected key mode against found)");
      }
      if (!in_force_.keys) restore_ = in_force_.mode;
      for (int i = 0; i < 2; ++i) {
        struct termios mode = random_mode(&random_, usual_);
        note("the shell sets " + describe_mode(mode, usual_));
        tcsetattr(pair_.slave, TCSANOW, &mode);
        in_force_.keys = false;
        in_force_.mode = mode;
      }
    }
  }

  void shell_sets_mode() {
    bool take = random_.chance(75) || !holds_terminal_;
    // A raw mode is left out after SIGSTOP: a stop signal that comes at once
    // after the continue discards it before any handler of the program runs,
    // and the raw mode would then pass for key mode changed in part. Under an
    // emulator, which orders the pending signals of a continue its own way,
    // raw modes are left out altogether.
    bool raw = last_stop_ != SIGSTOP && !under_an_emulator();
    struct termios mode = random_mode(&random_, usual_, raw);
    note(std::string(take ? "the shell takes the terminal and sets " : "the shell sets ") +
         describe_mode(mode, usual_));
    if (take && holds_terminal_) {
      if (!give_terminal_to_job(shell_, false)) return (void)fail("the shell could not take it");
      holds_terminal_ = false;
    }
    tcsetattr(pair_.slave, TCSANOW, &mode);
    in_force_.keys = false;
    in_force_.mode = mode;
  }

  void stray_signal() {
    std::vector<int> strays = {SIGWINCH, SIGURG, SIGCHLD, SIGPIPE};
    if (state_ == RUNNING) strays.push_back(SIGCONT);
    if (ignored_ != 0) strays.push_back(ignored_);
    int signal_number = strays[random_.below(static_cast<int>(strays.size()))];
    note("stray " + signal_name(signal_number));
    if (kill(shell_.job, signal_number) != 0) return (void)fail("kill failed");
    if (signal_number == SIGCONT) retake_unseen_ = true;
    if (!expect_still_waiting("after the stray signal")) return;
    if (state_ == RUNNING && !taking_pending_) expect_mode("after the stray signal");
  }

  // Nothing happens for a while: the program keeps waiting, and waits
  // without spinning.
  void pause() {
    if (state_ == RUNNING && taking_pending_ && !await_key_mode("before the pause")) return;
    note("a pause");
    long ticks_before = processor_ticks(shell_.job);
    long started = now_ms();
    sleep_ms(IDLE_MS);
    long ticks = processor_ticks(shell_.job) - ticks_before;
    long elapsed_ticks = (now_ms() - started) * sysconf(_SC_CLK_TCK) / 1000;
    if (!expect_still_waiting("after the pause")) return;
    if (state_ == RUNNING && ticks_before >= 0 && !under_memcheck() && 2 * ticks > elapsed_ticks) {
      fail("expected the waiting program idle, found it using " + std::to_string(ticks) +
           " clock ticks of processor time in " + std::to_string(elapsed_ticks));
      return;
    }
    expect_mode("after the pause");
  }

  void final_event() {
    if (!restricted() && state_ == RUNNING && !retake_unseen_ && random_.chance(35)) {
      // The shell takes the terminal without a stop, leaving key mode; not
      // while the program may still be taking it again after a continue,
      // which it would then do from the background.
      if (taking_pending_ && !await_key_mode("before the shell takes the terminal")) return;
      note("the shell takes the terminal without a stop");
      if (!give_terminal_to_job(shell_, false)) return (void)fail("the shell could not take it");
      holds_terminal_ = false;
      ending_signal();
    } else if (!restricted() && random_.chance(45)) {
      ending_signal();
    } else {
      final_key();
    }
  }

  void final_key() {
    if (state_ == STOPPED) {
      if (!holds_terminal_) {
        if (!give_terminal_to_job(shell_, true)) return (void)fail("the shell could not hand over");
        holds_terminal_ = true;
      }
      note("fg");
      if (kill(shell_.job, SIGCONT) != 0) return (void)fail("kill failed");
      if (!in_force_.keys) restore_ = in_force_.mode;
      in_force_.keys = true;
      state_ = RUNNING;
      taking_pending_ = true;
    }
    if (taking_pending_ && !await_key_mode("before the key")) return;
    const auto *key = &random_.pick(KEYS);
    // With IGNCR the terminal drops a carriage return before anyone reads it.
    while ((restore_.c_iflag & IGNCR) && std::string(key->bytes) == "\r") key = &random_.pick(KEYS);
    std::string typeahead = random_.pick(TYPEAHEAD);
    note(std::string("key ") + key->name +
         (typeahead.empty() ? "" : ", then " + testing::PrintToString(typeahead)));
    read_available(pair_.master, 0);
    // The typeahead comes in the key's last write, so that it reaches the
    // terminal in key mode, as text typed on at once does.
    std::string bytes = key->bytes + typeahead;
    size_t split = key->split_at > 0 ? static_cast<size_t>(key->split_at) : bytes.size();
    std::string first = bytes.substr(0, split), second = bytes.substr(split);
    if (write(pair_.master, first.data(), first.size()) != static_cast<ssize_t>(first.size()) ||
        (!second.empty() && write(pair_.master, second.data(), second.size()) !=
                                static_cast<ssize_t>(second.size()))) {
      return (void)fail("the key could not be typed");
    }
    int status = next_job_status(shell_, PATIENCE_MS);
    if (!expect_status(status, "to exit with status 0", exited_with(status, 0))) {
      failure_ += memcheck_first_error(shell_.job);
      return;
    }
    in_force_.keys = false;
    in_force_.mode = restore_;
    if (!expect_mode("after the key")) return;
    std::string screen = read_available(pair_.master, ECHO_QUIET_MS);
    if (!screen.empty()) {
      return (void)fail("expected nothing on the screen after the key, found " +
                        testing::PrintToString(screen));
    }
    std::string left = pending_input(pair_.slave), expected = as_received(typeahead, restore_);
    if (left != expected) {
      fail("expected " + testing::PrintToString(expected) + " left for the shell, found " +
           testing::PrintToString(left));
    }
  }

  void ending_signal() {
    std::vector<int> endings = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT, SIGTRAP,
                                SIGBUS,  SIGSYS,  SIGSEGV,   SIGFPE,  SIGILL};
#ifdef SIGPWR
    endings.push_back(SIGPWR);
#endif
    if (realtime_first_ <= realtime_last_) {
      endings.push_back(realtime_first_);
      endings.push_back(realtime_last_);
    }
    int signal_number;
    for (;;) {
      signal_number = endings[random_.below(static_cast<int>(endings.size()))];
      if (signal_number == ignored_) continue;
      if (emulator_withholds(signal_number) != nullptr) continue;
      // qemu-user 7.2 turns these, sent by kill after a stop, into other deaths.
      bool crash = signal_number == SIGSEGV || signal_number == SIGFPE || signal_number == SIGILL;
      if (crash && had_stop_ && under_an_emulator()) continue;
      break;
    }
    note(signal_name(signal_number));
    if (kill(shell_.job, signal_number) != 0) return (void)fail("kill failed");
    if (state_ == STOPPED) {
      // It dies once continued, as the shell's kill does it.
      bool to_front = random_.chance(50);
      if (to_front && !holds_terminal_) {
        if (!give_terminal_to_job(shell_, true)) return (void)fail("the shell could not hand over");
        holds_terminal_ = true;
      }
      note(to_front ? "fg" : "SIGCONT");
      if (kill(shell_.job, SIGCONT) != 0) return (void)fail("kill failed");
    }
    int status = next_job_status(shell_, PATIENCE_MS);
    if (!expect_status(status, "killed by " + signal_name(signal_number),
                       status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal_number)) {
      return;
    }
    // Key mode in force goes back where the program holds the terminal, or
    // where its parent lets it set the mode from the background; any other
    // mode stays.
    if (in_force_.keys && (holds_terminal_ || background_sets_)) {
      in_force_.keys = false;
      in_force_.mode = restore_;
    }
    expect_mode("after the ending signal");
  }

  const terminal_pair &pair_;
  std::string scratch_;
  random_numbers random_;
  int realtime_first_ = 0, realtime_last_ = 0;
  job_shell shell_;
  struct termios usual_;
  struct termios restore_;  // the mode the program is to put back at the end
  mode_in_force in_force_;
  job_state state_ = RUNNING;
  bool holds_terminal_ = false;
  bool taking_pending_ = false;  // continued at the front, key mode not yet seen
  bool had_stop_ = false;
  int last_stop_ = 0;
  bool background_sets_ = false;  // the parent ignores or blocks SIGTTOU
  // Continued with key mode in force: the program takes the terminal again,
  // and nothing shows when it is done.
  bool retake_unseen_ = false;
  bool sigstop_allowed_ = true;
  int ignored_ = 0;
  std::string schedule_;
  std::string failure_;
};

// The trials to run: STRESS_SEED alone, else 1 to STRESS_TRIALS, else the
// fixed set for the leg.
std::vector<uint64_t> trial_numbers() {
  const char *replay = getenv(REPLAY_VARIABLE);
  if (replay != nullptr && *replay != '\0') return {strtoull(replay, nullptr, 10)};
  const char *trials = getenv(COUNT_VARIABLE);
  long count = under_memcheck()      ? MEMCHECK_TRIALS
               : under_an_emulator() ? EMULATED_TRIALS
                                     : NATIVE_TRIALS;
  if (trials != nullptr && *trials != '\0') count = strtol(trials, nullptr, 10);
  std::vector<uint64_t> numbers;
  for (long i = 1; i <= count; ++i) numbers.push_back(static_cast<uint64_t>(i));
  return numbers;
}

// The environment as a test sets it, put back as it was at the end.
class environment_change {
 public:
  environment_change(const char *name, const char *value) : name_(name) {
    const char *old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~environment_change() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char *name_;
  bool had_ = false;
  std::string old_;
};

// A failure's trial number replays that trial alone, whatever else is set;
// a count runs trials 1 to N; neither runs the fixed set.
TEST(JobControlStress, TrialNumbersAreChosenAsTheFailureLineSays) {
  size_t fixed_count;
  {
    environment_change replay(REPLAY_VARIABLE, nullptr);
    environment_change count(COUNT_VARIABLE, nullptr);
    fixed_count = trial_numbers().size();
  }
  EXPECT_GE(fixed_count, 20u) << "expected a fixed set of trials";
  const struct {
    const char *name;
    const char *replay, *count;
    std::vector<uint64_t> expected;
  } cases[] = {
      {"a trial to replay", "42", nullptr, {42}},
      {"a trial to replay and a count", "42", "3", {42}},
      {"a count", nullptr, "3", {1, 2, 3}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    environment_change replay(REPLAY_VARIABLE, c.replay);
    environment_change count(COUNT_VARIABLE, c.count);
    EXPECT_EQ(trial_numbers(), c.expected);
  }
}

TEST(JobControlStress, RandomSchedulesKeepTheManPagesPromises) {
  terminal_pair pair = open_terminal();
  if (pair.master < 0) GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
  std::string scratch = new_scratch_folder("stress");
  ASSERT_NE(scratch, "") << "no scratch folder";
  struct termios usual;
  ASSERT_EQ(tcgetattr(pair.slave, &usual), 0);
  if (under_memcheck()) {
    printf(
        "Under memcheck only the schedules without stops or ending signals run: valgrind takes "
        "the program's stops and deaths over.\n");
  }
  if (!why_no_sigstop().empty()) printf("SIGSTOP is left out: %s.\n", why_no_sigstop().c_str());
  std::vector<uint64_t> numbers = trial_numbers();
  int failed = 0;
  for (uint64_t number : numbers) {
    tcsetattr(pair.slave, TCSANOW, &usual);
    tcflush(pair.slave, TCIOFLUSH);
    trial one(number, pair, scratch);
    std::string failure = one.play();
    if (!failure.empty()) {
      ++failed;
      ADD_FAILURE() << REPLAY_VARIABLE << "=" << number << ": " << failure
                    << "\n  schedule: " << one.schedule();
    }
    empty_folder(scratch);
  }
  printf("%zu trials, %d failed.\n", numbers.size(), failed);
  close_terminal(&pair);
}

}  // namespace
