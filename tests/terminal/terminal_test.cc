// The built program at a real pseudo-terminal, and with no terminal at all.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "held_call.h"
#include "job_shell.h"
#include "pseudo_terminal.h"
#include "read_text.h"
#include "terminal_fixture.h"

namespace {

const char REPORT[] = "E' stato rilevato uno zero in: -0.599866 \n";
const char REPORT_ON_SCREEN[] = "E' stato rilevato uno zero in: -0.599866 \r\n";
const int PATIENCE_MS = 10000;  // for things that must happen
const int QUIET_MS = 300;       // for things that must not

// The command that starts the program under test: the build's own program,
// or ZERO_FINDER_PROGRAM when set (another build of it), run directly or
// under ZERO_FINDER_EMULATOR when that is set (a user-mode emulator).
std::vector<std::string> program_command() {
  std::vector<std::string> command;
  const char *emulator = getenv("ZERO_FINDER_EMULATOR");
  const char *program = getenv("ZERO_FINDER_PROGRAM");
  if (emulator != nullptr && *emulator != '\0') command.push_back(emulator);
  command.push_back(program != nullptr && *program != '\0' ? program : ZERO_FINDER_PATH);
  return command;
}

// Why a user-mode emulator cannot carry this signal from the test to the
// program, or nullptr when it can (or no emulator runs the program).
// qemu-user keeps the host's two lowest real-time signals for itself and gives
// the program host signal N + 2 as its N, so a SIGRTMIN sent to the emulator
// ends the emulator by the default action, without reaching the program.
const char *emulator_withholds(int signal_number) {
  const char *emulator = getenv("ZERO_FINDER_EMULATOR");
  if (emulator == nullptr || *emulator == '\0') return nullptr;
#ifdef SIGRTMIN
  if (signal_number == SIGRTMIN) {
    return "qemu-user keeps the host's SIGRTMIN and SIGRTMIN+1 for itself, "
           "and the program's own SIGRTMIN is the host's SIGRTMIN+2";
  }
#else
  (void)signal_number;
#endif
  return nullptr;
}

// Where tests/terminal/under-memcheck runs the program, memcheck writes its
// report into a scratch folder of these tests, named to it in
// ZERO_FINDER_MEMCHECK_LOGS, one file per process; the folder goes at the end.
std::string memcheck_logs;

class MemcheckLogs : public testing::Environment {
 public:
  void SetUp() override {
    char folder[] = "/tmp/zero_finder_memcheck_XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    memcheck_logs = folder;
    setenv("ZERO_FINDER_MEMCHECK_LOGS", folder, 1);
  }
  void TearDown() override;
};

testing::Environment *const MEMCHECK_LOGS = testing::AddGlobalTestEnvironment(new MemcheckLogs);

// Memcheck's first error for the process pid, which ran the program under
// it, from the first line of its report to the blank line that ends the
// error; empty when it reported none.
std::string memcheck_first_error(pid_t pid) {
  if (memcheck_logs.empty() || pid <= 0) return "";
  std::string report = file_text(memcheck_logs + "/memcheck." + std::to_string(pid) + ".log");
  std::string blank = "==" + std::to_string(pid) + "== \n";
  size_t end = report.find(blank);
  if (end != std::string::npos) report.resize(end);
  return report.empty() ? "" : "\nmemcheck's first error:\n" + report;
}

// True when the program runs under tests/terminal/under-memcheck.
bool under_memcheck() {
  const char *emulator = getenv("ZERO_FINDER_EMULATOR");
  if (emulator == nullptr) return false;
  const char *name = strrchr(emulator, '/');
  return strcmp(name != nullptr ? name + 1 : emulator, "under-memcheck") == 0;
}

// A pipe whose read end the test keeps.
struct pipe_ends {
  int read = -1;
  int write = -1;
};

pipe_ends make_pipe() {
  int fds[2];
  pipe_ends ends;
  if (pipe(fds) == 0) {
    ends.read = fds[0];
    ends.write = fds[1];
  }
  return ends;
}

// The program on a pseudo-terminal that is its controlling terminal; by
// default all three streams are that terminal too.
class AtATerminal : public TerminalFixture {
 protected:
  void SetUp() override { prepare(program_command(), PATIENCE_MS); }

  std::string about_the_end() override { return memcheck_first_error(ended_pid_); }

  // The line, whole, as the next thing on the screen.
  void read_the_line() {
    ASSERT_EQ(read_until(pair_.master, REPORT_ON_SCREEN, PATIENCE_MS), REPORT_ON_SCREEN);
  }

  // Starts the program and waits until it is reading keys with its line shown.
  void start_showing_the_line() {
    ASSERT_NO_FATAL_FAILURE(start_waiting());
    ASSERT_NO_FATAL_FAILURE(read_the_line());
  }

  // Waits until the program has set key mode again after a stop: no line
  // input, one byte at a time, with no read timeout. A test that set one (or
  // a mode with it) beforehand so knows that the program has been here since.
  // what says which wait failed; reference is the mode the difference is from.
  void await_key_mode_again(const char *what, const struct termios &reference) {
    long deadline = now_ms() + PATIENCE_MS;
    struct termios mode;
    while (tcgetattr(pair_.slave, &mode) == 0 &&
           ((mode.c_lflag & ICANON) || mode.c_cc[VMIN] != 1 || mode.c_cc[VTIME] != 0)) {
      ASSERT_TRUE(program_running()) << "the program ended before " << what;
      ASSERT_LT(now_ms(), deadline) << what << " never came: " << mode_difference(reference, mode);
      sleep_ms(2);
    }
  }
};

TEST_F(AtATerminal, ShowsTheLineThenWaitsForAKey) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(read_the_line());
  ASSERT_NO_FATAL_FAILURE(await_key_mode());
  EXPECT_TRUE(still_running(pid_, QUIET_MS));
  ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("x"));
}

// Every key ends the wait with status 0, consumed whole and unechoed, and the
// terminal is left exactly as it was.
TEST_F(AtATerminal, AnyKeyEndsTheWaitLeavingNothingBehind) {
  const char *const keys[] = {
      "x",
      "\r",
      "\n" /* Ctrl+J */,
      "\x03" /* Ctrl+C */,
      "\x1c" /* Ctrl+\ */,
      "\x1a" /* Ctrl+Z */,
      "\x13" /* Ctrl+S */,
      "\x04" /* Ctrl+D */,
      "\x1b" /* Escape */,
      "\x1b[A" /* Up */,
      "\x1bOA" /* Up, SS3 */,
      "\x1bOP" /* F1 */,
      "\x1b[15~" /* F5 */,
      "\x1b[1;5C" /* Ctrl+Right */,
      "\x1bx" /* Alt+x */,
      "\xc3\xa9" /* é */,
  };
  for (const char *key : keys) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    ASSERT_NO_FATAL_FAILURE(start_showing_the_line());
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait(key));
    EXPECT_EQ(pending_input(pair_.slave), "");
  }
}

// Only the key is read: what is typed or pasted after it stays for the shell.
TEST_F(AtATerminal, TextAfterTheKeyIsLeftForTheShell) {
  const struct {
    const char *typed;
    const char *left;
  } cases[] = {{"xyz", "yz"}, {"\x1b[Ayz", "yz"}, {"\r\r", "\n"} /* as ICRNL, on here, gives it */};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    ASSERT_NO_FATAL_FAILURE(start_showing_the_line());
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait(c.typed));
    EXPECT_EQ(pending_input(pair_.slave), c.left);
  }
}

// A line typed after the key, in the same write, runs at a shell that reads
// whole lines in the terminal's canonical mode, as dash and posh do: its Enter
// waits in the input queue as the shell's own mode takes it, a line end.
TEST_F(AtATerminal, LineTypedAfterTheKeyRunsAtALineReadingShell) {
  std::string shell = access("/bin/dash", X_OK) == 0 ? "/bin/dash" : "/bin/sh";
  setup_.command = {shell, "-c", "\"$@\"; read line; echo \"read [$line]\"", "sh"};
  for (const std::string &word : program_command()) setup_.command.push_back(word);
  ASSERT_NO_FATAL_FAILURE(start_showing_the_line());
  ASSERT_NO_FATAL_FAILURE(type("kecho ta\r"));
  std::string screen = read_until(pair_.master, "]", PATIENCE_MS);
  EXPECT_TRUE(screen.find("read [echo ta]") != std::string::npos)
      << "expected the shell to show read [echo ta], found " << testing::PrintToString(screen);
  EXPECT_TRUE(exited_with(finish(), 0)) << about_the_end();
}

TEST_F(AtATerminal, KeyTypedBeforeTheWaitEndsItAtOnce) {
  ASSERT_NO_FATAL_FAILURE(type("x"));
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(exited_with(finish(), 0)) << about_the_end();
  EXPECT_EQ(mode_difference_from_before(), "");
  EXPECT_EQ(pending_input(pair_.slave), "");
}

TEST_F(AtATerminal, RedirectedInputDoesNotFeedTheWait) {
  pipe_ends typed = make_pipe();
  ASSERT_EQ(write(typed.write, "x\n", 2), 2);
  close(typed.write);
  int null_input = open("/dev/null", O_RDONLY);
  const int inputs[] = {null_input, typed.read};
  for (int input : inputs) {
    setup_.streams[0] = input;
    ASSERT_NO_FATAL_FAILURE(start_showing_the_line());
    EXPECT_TRUE(still_running(pid_, QUIET_MS));
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("k"));
  }
  close(null_input);
  close(typed.read);
}

TEST_F(AtATerminal, OutputIntoAFileIsWrittenAfterTheKey) {
  ASSERT_NO_FATAL_FAILURE(output_into_a_file_after_the_key(REPORT));
}

// Nothing at all shows on the screen, the line included.
TEST_F(AtATerminal, ClosedOutputNeverReachesTheTerminal) {
  setup_.streams[1] = -1;
  ASSERT_NO_FATAL_FAILURE(start_waiting());
  ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("x"));
}

// Core files are checked where the system writes them as plain files into
// the working directory: the child gets a scratch directory with room for
// them, and the test clears them away. Where a collector program or a fixed
// directory takes them, only the signal is checked, and the child gets a
// limit of one byte, which Linux takes as "no core" even for a collector.
// AddressSanitizer, as in the sanitized build, turns core files off itself.
bool cores_land_in_working_directory() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  std::string pattern = file_text("/proc/sys/kernel/core_pattern");
  return !pattern.empty() && pattern[0] != '|' && pattern.find('/') == std::string::npos;
#endif
}

void remove_files_in(const std::string &directory) {
  DIR *listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  while (struct dirent *entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") unlink((directory + "/" + name).c_str());
  }
  closedir(listing);
}

void MemcheckLogs::TearDown() {
  if (memcheck_logs.empty()) return;
  remove_files_in(memcheck_logs);
  rmdir(memcheck_logs.c_str());
}

// The first and last real-time signal of the program's own C library, which
// may keep more of the low ones for itself than the tests' own does (musl's
// SIGRTMIN is 35, glibc's 34): ZERO_FINDER_PROGRAM_REALTIME, "FIRST LAST", when
// the program is built against another C library, else the tests' own.
// Where the system has none (macOS), 0 and -1, and no row is run for them.
bool program_realtime_signals(int *first, int *last) {
#ifdef SIGRTMIN
  *first = SIGRTMIN;
  *last = SIGRTMAX;
#else
  *first = 0;
  *last = -1;
#endif
  const char *range = getenv("ZERO_FINDER_PROGRAM_REALTIME");
  return range == nullptr || *range == '\0' || sscanf(range, "%d %d", first, last) == 2;
}

// Every signal that would end the program puts the terminal back first, then
// ends it as that signal's default action does, core file included.
TEST_F(AtATerminal, EndingSignalDuringTheWaitRestoresTheTerminal) {
  int realtime_first, realtime_last;
  ASSERT_TRUE(program_realtime_signals(&realtime_first, &realtime_last));
  // The signals that some systems lack are guarded as the program guards them.
  const struct {
    int number;
    bool dumps_core;
  } signals[] = {
      {SIGHUP, false},         {SIGINT, false},        {SIGQUIT, true},  {SIGILL, true},
      {SIGTRAP, true},         {SIGABRT, true},        {SIGBUS, true},   {SIGFPE, true},
      {SIGUSR1, false},        {SIGSEGV, true},        {SIGUSR2, false}, {SIGALRM, false},
      {SIGTERM, false},        {SIGXCPU, true},        {SIGXFSZ, true},  {SIGVTALRM, false},
      {SIGPROF, false},        {SIGSYS, true},
#ifdef SIGPOLL
      {SIGPOLL, false},
#endif
#ifdef SIGPWR
      {SIGPWR, false},
#endif
#ifdef SIGSTKFLT
      {SIGSTKFLT, false},
#endif
#ifdef SIGEMT
      {SIGEMT, true},
#endif
#ifdef SIGRTMIN
      {realtime_first, false}, {realtime_last, false},
#endif
  };
  char scratch[] = "/tmp/zero_finder_cores_XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  bool check_cores = cores_land_in_working_directory();
  setup_.directory = scratch;
  setup_.core_limit = check_cores ? 1L << 30 : 1;
  for (const auto &signal : signals) {
    SCOPED_TRACE(strsignal(signal.number));
    if (const char *reason = emulator_withholds(signal.number)) {
      printf("Skipped the row for %s under the emulator: %s.\n", strsignal(signal.number), reason);
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(start_waiting());
    ASSERT_EQ(kill(pid_, signal.number), 0);
    int status = finish();
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal.number)
        << "wait status " << status;
    if (check_cores) {
      EXPECT_EQ(WCOREDUMP(status) != 0, signal.dumps_core);
    }
    EXPECT_EQ(mode_difference_from_before(), "");
    remove_files_in(scratch);
  }
  rmdir(scratch);
}

// Signals that do not end the program leave it waiting in key mode, and the
// mode is still the one from before when a key ends the wait. The program
// leads a session of its own here, so its process group is orphaned, and the
// kernel drops the stop of a SIGTSTP that it has caught.
TEST_F(AtATerminal, OtherSignalsLeaveTheWaitGoing) {
  const struct {
    const char *name;
    int number;
    bool ignored_by_parent;
  } signals[] = {
      {"SIGINT, ignored by the parent", SIGINT, true},
      {"SIGTSTP, ignored by the parent", SIGTSTP, true},
      {"SIGPIPE", SIGPIPE, false},
      {"SIGWINCH", SIGWINCH, false},
      {"SIGCONT without a stop", SIGCONT, false},
      {"SIGTSTP, whose stop the kernel drops in an orphaned process group", SIGTSTP, false},
  };
  for (const auto &signal : signals) {
    SCOPED_TRACE(signal.name);
    bool dropped_stop = signal.number == SIGTSTP && !signal.ignored_by_parent;
    if (dropped_stop && under_memcheck()) {
      printf(
          "Skipped the row \"%s\" under memcheck: once the handler has raised the stop that "
          "the kernel drops, valgrind 3.19 finds pselect6's signal mask in its own memory (a "
          "block of its core arena) and fails the run.\n",
          signal.name);
      continue;
    }
    setup_.ignored_signals.clear();
    if (signal.ignored_by_parent) setup_.ignored_signals.push_back(signal.number);
    tcflush(pair_.slave, TCIFLUSH);  // a key the last row left unread
    ASSERT_NO_FATAL_FAILURE(start_showing_the_line());
    struct termios marked;
    if (dropped_stop) {
      // A read timeout set in key mode marks it: the stop's handler puts the
      // mode from before back, and the wait then sets key mode again, with
      // no timeout. So the key is typed only once the stop has been taken.
      ASSERT_EQ(tcgetattr(pair_.slave, &marked), 0);
      marked.c_cc[VTIME] = 5;
      ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &marked), 0);
    }
    ASSERT_EQ(kill(pid_, signal.number), 0);
    EXPECT_TRUE(still_running(pid_, QUIET_MS));
    if (dropped_stop) {
      ASSERT_NO_FATAL_FAILURE(await_key_mode_again("key mode after the stop", marked));
    }
    EXPECT_TRUE(wait_for_key_mode(pair_.slave, 0)) << "key mode is off";
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("x"));
  }
}

TEST_F(AtATerminal, HangupWithTheSignalIgnoredEndsTheWait) {
  setup_.ignore_hangup = true;
  ASSERT_NO_FATAL_FAILURE(start_waiting());
  close(pair_.master);
  pair_.master = -1;
  EXPECT_TRUE(exited_with(finish(), 0)) << about_the_end();
}

// The program as a job of a shell, which the test plays: it moves the
// terminal between the shell and the job and sets the shell's own mode, as an
// interactive shell does around a job's stop and continue.
class UnderAShell : public AtATerminal {
 protected:
  void TearDown() override {
    end_job_shell(&shell_);
    remove_trace();
    AtATerminal::TearDown();
  }

  // Each job starts from the mode before, whatever the last one left.
  void start_job_at(bool in_front) {
    ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &before_), 0);
    shell_ = start_job(setup_, in_front);
    ASSERT_GT(shell_.job, 0);
  }

  int job_status() { return next_job_status(shell_, PATIENCE_MS); }

  // The job ends, or stops, as the shell sees it; the key ends it in the shell's mode.
  int finish() override { return job_status(); }
  bool program_running() override { return job_still_running(shell_); }
  const struct termios &mode_to_end_in() override { return shell_mode_; }

  // The shell takes the terminal back and sets its own mode: cooked, like
  // the mode before, but not the same.
  void shell_takes_the_terminal() {
    ASSERT_TRUE(give_terminal_to_job(shell_, false));
    shell_mode_ = before_;
    shell_mode_.c_lflag ^= ECHOCTL;
    shell_mode_.c_cc[VERASE] = 8;
    ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &shell_mode_), 0);
  }

  // The shell's fg: the job gets the terminal and is continued, takes key
  // mode again, and a typed key ends it with the shell's mode put back.
  void bring_to_the_front_and_type_a_key() {
    ASSERT_TRUE(give_terminal_to_job(shell_, true));
    ASSERT_EQ(kill(shell_.job, SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(await_key_mode_again("key mode after fg", shell_mode_));
    struct termios mode;
    ASSERT_EQ(tcgetattr(pair_.slave, &mode), 0);
    EXPECT_FALSE(mode.c_lflag & ECHO);
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("x"));
  }

  // The shell takes the terminal back and changes only control characters of
  // the mode in force, as stty intr ^X time 5 there would. The changed
  // read timeout shows when the job has taken key mode again.
  void shell_changes_only_control_characters() {
    ASSERT_TRUE(give_terminal_to_job(shell_, false));
    ASSERT_EQ(tcgetattr(pair_.slave, &shell_mode_), 0);
    shell_mode_.c_cc[VINTR] = 'X' & 0x1f;
    shell_mode_.c_cc[VTIME] = 5;
    ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &shell_mode_), 0);
  }

  bool stopped_by(int status, int signal_number) {
    return status != -1 && WIFSTOPPED(status) && WSTOPSIG(status) == signal_number;
  }

  // The ioctl calls of a run at the front that a key ends, as strace counts
  // them, to choose the one that a run is to hold.
  void trace_a_run_ended_by_a_key(std::vector<std::string> *calls) {
    setup_.command = traced_command(program_command(), trace_path(), 0, 0);
    ASSERT_NO_FATAL_FAILURE(start_job_at(true));
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
    ASSERT_NO_FATAL_FAILURE(type("x"));
    ASSERT_TRUE(exited_with(job_status(), 0)) << "the traced run did not end on its key";
    end_job_shell(&shell_);
    read_available(pair_.master, 0);
    *calls = traced_calls(trace_path());
    ASSERT_FALSE(calls->empty()) << "strace traced no call";
    setup_.command = program_command();
  }

  // Starts the job under strace, holding ioctl call number held, and waits
  // until the hold has begun; a signal sent now lands during the hold.
  // With await, it also waits for the hold, else the test calls await_the_hold.
  void start_job_holding(int held, bool in_front, bool await = true) {
    ASSERT_GT(held, 0) << "the call to hold is not in the trace";
    unlink(trace_path().c_str());
    setup_.command = traced_command(program_command(), trace_path(), held, HOLD_MS);
    ASSERT_NO_FATAL_FAILURE(start_job_at(in_front));
    setup_.command = program_command();
    if (await) {
      ASSERT_NO_FATAL_FAILURE(await_the_hold(held));
    }
  }

  void await_the_hold(int held) {
    ASSERT_TRUE(wait_for_hold(trace_path(), PATIENCE_MS)) << "call " << held << " was never held";
    hold_seen_ms_ = now_ms();
  }

  // Sends a signal that must land during the hold that has just begun.
  void signal_during_the_hold(int signal_number) {
    ASSERT_EQ(kill(shell_.job, signal_number), 0);
    ASSERT_LT(now_ms() - hold_seen_ms_, HOLD_MS / 2) << "the signal may have missed the hold";
  }

  // strace's trace, in a scratch folder of the test's own.
  const std::string &trace_path() {
    if (trace_folder_.empty()) {
      char folder[] = "/tmp/zero_finder_trace_XXXXXX";
      if (mkdtemp(folder) != nullptr) trace_folder_ = folder;
      trace_path_ = trace_folder_ + "/ioctl";
    }
    return trace_path_;
  }

  void remove_trace() {
    if (trace_folder_.empty()) return;
    unlink(trace_path_.c_str());
    rmdir(trace_folder_.c_str());
    trace_folder_.clear();
  }

  // How long strace holds a call: time for the test to send its signal, with
  // every core busy.
  static const int HOLD_MS = 2000;

  job_shell shell_;
  struct termios shell_mode_;
  std::string trace_folder_, trace_path_;
  long hold_seen_ms_ = 0;
};

// The call that reads the mode as the program takes the terminal: the last
// mode read before it first asks which group holds the terminal.
int mode_read_call(const std::vector<std::string> &calls) {
  int check = call_number(calls, "TIOCGPGRP");
  int read = 0;
  for (int number = 1; number < check; ++number) {
    if (calls[number - 1].find("TCGETS") != std::string::npos) read = number;
  }
  return read;
}

// A stop, wherever it lands in the wait, gives the shell the terminal; on the
// continue the program saves the mode it finds then, whatever the shell
// changed, a control character alone included, and puts key mode on again.
TEST_F(UnderAShell, StopGivesTheShellItsModeAndContinueTakesKeyModeAgain) {
  enum held_point { NONE, MODE_READ, KEY_MODE_SET };
  const struct {
    const char *name;
    int number;
    bool restores;  // SIGSTOP cannot be caught: the mode stays as it is until the continue
    std::vector<int> blocked, ignored;  // by the parent
    held_point held;                    // the call during which the stop comes
    bool only_control_characters;       // all that the shell changes while the job is stopped
  } stops[] = {
      {"SIGTSTP", SIGTSTP, true, {}, {}, NONE, false},
      {"SIGTTIN", SIGTTIN, true, {}, {}, NONE, false},
      {"SIGTTOU", SIGTTOU, true, {}, {}, NONE, false},
      {"SIGSTOP", SIGSTOP, false, {}, {}, NONE, false},
      {"SIGSTOP, SIGCONT blocked by the parent", SIGSTOP, false, {SIGCONT}, {}, NONE, false},
      {"SIGSTOP, SIGCONT ignored by the parent", SIGSTOP, false, {}, {SIGCONT}, NONE, false},
      {"SIGSTOP, only control characters changed", SIGSTOP, false, {}, {}, NONE, true},
      {"SIGTSTP while the mode is read", SIGTSTP, true, {}, {}, MODE_READ, false},
      {"SIGSTOP as key mode is put on", SIGSTOP, false, {}, {}, KEY_MODE_SET, false},
  };
  std::vector<std::string> calls;
  std::string no_strace = why_calls_cannot_be_held();
  if (no_strace.empty()) {
    ASSERT_NO_FATAL_FAILURE(trace_a_run_ended_by_a_key(&calls));
  }
  for (const auto &stop : stops) {
    SCOPED_TRACE(stop.name);
    setup_.blocked_signals = stop.blocked;
    setup_.ignored_signals = stop.ignored;
    if (stop.held == NONE) {
      ASSERT_NO_FATAL_FAILURE(start_job_at(true));
      ASSERT_NO_FATAL_FAILURE(await_key_mode());
      ASSERT_NO_FATAL_FAILURE(read_the_line());
      ASSERT_EQ(kill(shell_.job, stop.number), 0);
    } else if (!no_strace.empty()) {
      printf("Skipped the row \"%s\": %s.\n", stop.name, no_strace.c_str());
      continue;
    } else {
      int held = stop.held == MODE_READ ? mode_read_call(calls) : call_number(calls, "TCSETS");
      ASSERT_NO_FATAL_FAILURE(start_job_holding(held, true));
      ASSERT_NO_FATAL_FAILURE(signal_during_the_hold(stop.number));
      ASSERT_NO_FATAL_FAILURE(read_the_line());
    }
    ASSERT_TRUE(stopped_by(job_status(), stop.number));
    if (stop.restores) {
      EXPECT_EQ(mode_difference_from_before(), "");
    }
    if (stop.only_control_characters) {
      ASSERT_NO_FATAL_FAILURE(shell_changes_only_control_characters());
    } else {
      ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
    }
    ASSERT_NO_FATAL_FAILURE(bring_to_the_front_and_type_a_key());
    end_job_shell(&shell_);
    read_available(pair_.master, 0);
  }
}

// kill %1 in a shell: SIGTERM, then SIGCONT, while the shell holds the
// terminal. The job dies at once, and leaves the shell's mode alone.
// Started in the background where the parent ignores SIGTTOU, the job has
// put back what it changed there as it stopped, and the shell's mode stays too.
TEST_F(UnderAShell, StoppedJobKilledFromTheShellDiesLeavingTheShellsMode) {
  const struct {
    const char *name;
    int stop;
    bool in_front;
    std::vector<int> ignored;  // by the parent
  } stops[] = {
      {"SIGTSTP", SIGTSTP, true, {}},
      {"SIGSTOP", SIGSTOP, true, {}},
      {"SIGTSTP, started in the background, SIGTTOU ignored", SIGTSTP, false, {SIGTTOU}},
  };
  for (const auto &stop : stops) {
    SCOPED_TRACE(stop.name);
    setup_.ignored_signals = stop.ignored;
    ASSERT_NO_FATAL_FAILURE(start_job_at(stop.in_front));
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
    ASSERT_EQ(kill(shell_.job, stop.stop), 0);
    ASSERT_TRUE(stopped_by(job_status(), stop.stop));
    ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
    ASSERT_EQ(kill(shell_.job, SIGTERM), 0);
    ASSERT_EQ(kill(shell_.job, SIGCONT), 0);
    int status = job_status();
    ASSERT_NE(status, -1) << "the job did not die";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_EQ(mode_difference_from(shell_mode_), "");
    end_job_shell(&shell_);
  }
}

// The shell takes the terminal back from the waiting job without stopping
// it, and sets its own mode. The parent ignores SIGTTIN, so the line then
// typed makes the job's read fail: it ends with status 0, and the shell's
// mode stays.
TEST_F(UnderAShell, TerminalTakenBackWithoutAStopKeepsTheShellsMode) {
  setup_.ignored_signals = {SIGTTIN};
  ASSERT_NO_FATAL_FAILURE(start_job_at(true));
  ASSERT_NO_FATAL_FAILURE(await_key_mode());
  ASSERT_NO_FATAL_FAILURE(read_the_line());
  ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
  ASSERT_NO_FATAL_FAILURE(type("x\r"));
  int status = job_status();
  EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status;
  EXPECT_EQ(mode_difference_from(shell_mode_), "");
}

// A stop that comes as the wait ends, once the key is read and while the
// program checks that it still holds the terminal, waits until the mode is
// back; the shell then sets its own, and after fg the job ends leaving it.
TEST_F(UnderAShell, StopAsTheWaitEndsLeavesTheShellsMode) {
  std::string no_strace = why_calls_cannot_be_held();
  if (!no_strace.empty()) GTEST_SKIP() << no_strace;
  std::vector<std::string> calls;
  ASSERT_NO_FATAL_FAILURE(trace_a_run_ended_by_a_key(&calls));
  int check = call_number(calls, "TIOCGPGRP", 1, true);
  ASSERT_NO_FATAL_FAILURE(start_job_holding(check, true, false));
  ASSERT_NO_FATAL_FAILURE(await_key_mode());
  ASSERT_NO_FATAL_FAILURE(type("x"));
  ASSERT_NO_FATAL_FAILURE(await_the_hold(check));
  ASSERT_NO_FATAL_FAILURE(signal_during_the_hold(SIGTSTP));
  int status = job_status();
  ASSERT_TRUE(stopped_by(status, SIGTSTP)) << "wait status " << status;
  EXPECT_EQ(mode_difference_from_before(), "");
  ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
  ASSERT_TRUE(give_terminal_to_job(shell_, true));
  ASSERT_EQ(kill(shell_.job, SIGCONT), 0);
  status = job_status();
  EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status;
  EXPECT_EQ(mode_difference_from(shell_mode_), "");
}

// Started in the background, the program stops when it would take the
// terminal, and saves the mode in force when the shell hands it over.
TEST_F(UnderAShell, StartedInTheBackgroundSavesTheModeItFindsAtTheFront) {
  const struct {
    const char *name;
    bool continued_in_the_background;  // bg before fg
  } starts[] = {{"brought to the front", false}, {"continued in the background first", true}};
  for (const auto &start : starts) {
    SCOPED_TRACE(start.name);
    ASSERT_NO_FATAL_FAILURE(start_job_at(false));
    ASSERT_TRUE(stopped_by(job_status(), SIGTTOU));
    ASSERT_NO_FATAL_FAILURE(read_the_line());  // written from the background
    if (start.continued_in_the_background) {
      ASSERT_EQ(kill(shell_.job, SIGCONT), 0);
      ASSERT_TRUE(stopped_by(job_status(), SIGTTOU));
    }
    EXPECT_EQ(mode_difference_from_before(), "");
    ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
    ASSERT_NO_FATAL_FAILURE(bring_to_the_front_and_type_a_key());
    end_job_shell(&shell_);
  }
}

// Where the parent ignores or blocks SIGTTOU, the kernel lets the program set key mode
// from the background, and it waits there. What it changed, it puts back,
// though the shell holds the terminal: when a key ends the wait (a read that
// fails, as SIGTTIN is ignored too), when a signal ends it, and when it stops.
TEST_F(UnderAShell, StartedInTheBackgroundWithSigttouIgnoredPutsBackWhatItChanged) {
  const struct {
    const char *name;
    std::vector<int> ignored, blocked;  // by the parent
    int signal_number;                  // sent during the wait, or 0 for a key
  } endings[] = {
      {"a key, SIGTTIN ignored too", {SIGTTOU, SIGTTIN}, {}, 0},
      {"SIGTERM", {SIGTTOU}, {}, SIGTERM},
      {"SIGTERM, SIGTTOU blocked rather than ignored", {}, {SIGTTOU}, SIGTERM},
      {"SIGTSTP, then fg", {SIGTTOU}, {}, SIGTSTP},
  };
  for (const auto &ending : endings) {
    SCOPED_TRACE(ending.name);
    setup_.ignored_signals = ending.ignored;
    setup_.blocked_signals = ending.blocked;
    tcflush(pair_.slave, TCIFLUSH);  // a key the last row left unread
    start_job_at(false);
    ASSERT_TRUE(wait_for_key_mode(pair_.slave, PATIENCE_MS)) << "key mode was not set";
    read_available(pair_.master, 10);
    if (ending.signal_number == 0) {
      type("x");
      EXPECT_TRUE(exited_with(job_status(), 0));
    } else {
      ASSERT_EQ(kill(shell_.job, ending.signal_number), 0);
      int status = job_status();
      if (ending.signal_number == SIGTSTP) {
        EXPECT_TRUE(stopped_by(status, SIGTSTP)) << "wait status " << status;
      } else {
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
            << "wait status " << status;
      }
    }
    EXPECT_EQ(mode_difference_from_before(), "");
    if (ending.signal_number == SIGTSTP) {
      shell_takes_the_terminal();
      bring_to_the_front_and_type_a_key();
    }
    end_job_shell(&shell_);
  }
}

// With no controlling terminal there is nothing to wait for.
TEST(WithoutATerminal, EndsAtOnceWithStatusZero) {
  struct {
    const char *name;
    const char *output;  // a path for stdout, or nullptr for a pipe the test reads
    bool closed_reader;
    const char *argument;
  } const cases[] = {
      {"output into a pipe", nullptr, false, nullptr},
      {"arguments are ignored", nullptr, false, "--help"},
      {"output to a full device", "/dev/full", false, nullptr},
      {"output into a closed pipe", nullptr, true, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    pipe_ends errors = make_pipe();
    pipe_ends output = make_pipe();
    int output_fd = output.write;
    if (c.output != nullptr) output_fd = open(c.output, O_WRONLY);
    if (c.closed_reader) close(output.read);
    int input = open("/dev/null", O_RDONLY);

    child_setup setup;
    setup.command = program_command();
    if (c.argument != nullptr) setup.command.push_back(c.argument);
    setup.streams[0] = input;
    setup.streams[1] = output_fd;
    setup.streams[2] = errors.write;
    pid_t pid = start_child(setup);
    close(input);
    close(errors.write);
    close(output.write);
    if (output_fd != output.write) close(output_fd);
    ASSERT_GT(pid, 0) << "the program could not be started";

    EXPECT_TRUE(exited_with(wait_child(pid, PATIENCE_MS), 0)) << memcheck_first_error(pid);
    EXPECT_EQ(read_available(errors.read, 0), "");
    if (c.output == nullptr && !c.closed_reader) {
      EXPECT_EQ(read_available(output.read, 0), REPORT);
    }
    if (!c.closed_reader) close(output.read);
    close(errors.read);
  }
}

}  // namespace
