// The built program at a real pseudo-terminal, and with no terminal at all.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "held_call.h"
#include "job_shell.h"
#include "program_under_test.h"
#include "pseudo_terminal.h"
#include "read_text.h"
#include "scratch_folder.h"
#include "terminal_fixture.h"

namespace {

const char REPORT[] = "E' stato rilevato uno zero in: -0.599866 \n";
const char REPORT_ON_SCREEN[] = "E' stato rilevato uno zero in: -0.599866 \r\n";
const int PATIENCE_MS = 10000;  // for things that must happen
const int QUIET_MS = 300;       // for things that must not

// Where tests/terminal/under-memcheck runs the program, memcheck writes its
// report into a scratch folder of these tests, named to it in
// ZERO_FINDER_MEMCHECK_LOGS, one file per process. It is in the run's own
// folder, which goes at the end with every scratch file of the run.

class ScratchFolders : public testing::Environment {
 public:
  void SetUp() override {
    std::string &logs = memcheck_logs();
    logs = new_scratch_folder("memcheck");
    if (!logs.empty()) setenv("ZERO_FINDER_MEMCHECK_LOGS", logs.c_str(), 1);
  }
  void TearDown() override { remove_run_folder(); }
};

testing::Environment *const SCRATCH_FOLDERS = testing::AddGlobalTestEnvironment(new ScratchFolders);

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

  // The line, whole, as the next thing on the screen: read up to the first
  // line end, so that a line that differs fails as soon as it has arrived.
  void read_the_line() {
    std::string screen = read_until(pair_.master, "\n", PATIENCE_MS);
    ASSERT_EQ(screen, REPORT_ON_SCREEN) << "the screen up to its first line end, against the line";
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

// Only the key is read: what is typed or pasted after it stays for the shell,
// its line ends translated as the user's own input flags take them.
TEST_F(AtATerminal, TextAfterTheKeyIsLeftForTheShell) {
  const struct termios usual = before_;
  const struct {
    const char *mode;
    tcflag_t input_flags_on, input_flags_off;  // against the terminal's usual mode
    const char *typed;
    const char *left;
  } cases[] = {
      {"usual", 0, 0, "xyz", "yz"},          {"usual", 0, 0, "\x1b[Ayz", "yz"},
      {"usual (ICRNL)", 0, 0, "\r\r", "\n"}, {"IGNCR", IGNCR, 0, "xab\r", "ab"},
      {"INLCR", INLCR, 0, "xab\n", "ab\r"},  {"-ICRNL", 0, ICRNL, "xab\r", "ab\r"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.mode) + ", " + testing::PrintToString(std::string(c.typed)));
    before_ = usual;
    before_.c_iflag = (before_.c_iflag | c.input_flags_on) & ~c.input_flags_off;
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
// the working directory, and the hard limit on their size leaves room for
// one: the child gets a scratch directory with room for them, and the test
// clears them away. Elsewhere only the signal is checked, and the test says
// why; the child gets a limit of one byte, which Linux takes as "no core"
// even for a collector. AddressSanitizer, as in the sanitized build, turns
// core files off itself.
const rlim_t CORE_ROOM = 1L << 30;

// Why core files go unchecked here, or "" when they are checked.
std::string why_cores_go_unchecked() {
#if defined(__SANITIZE_ADDRESS__)
  return "AddressSanitizer turns them off";
#else
  std::string pattern = file_text("/proc/sys/kernel/core_pattern");
  if (pattern.empty() || pattern[0] == '|' || pattern.find('/') != std::string::npos) {
    return "the system does not write them into the working directory";
  }
  struct rlimit core;
  if (getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_max != RLIM_INFINITY &&
      core.rlim_max < CORE_ROOM) {
    return "the hard core-file limit (" + std::to_string(core.rlim_max) +
           " bytes, as under sudo or on a hardened system) forbids them";
  }
  return "";
#endif
}

// Every signal that would end the program puts the terminal back first, then
// ends it as that signal's default action does, core file included.
TEST_F(AtATerminal, EndingSignalDuringTheWaitRestoresTheTerminal) {
  if (under_memcheck()) {
    GTEST_SKIP() << "Skipped under memcheck: the deaths by signal and the core files are then "
                    "valgrind's own, not the program's.";
  }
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
  std::string scratch = new_scratch_folder("cores");
  ASSERT_NE(scratch, "");
  std::string no_cores = why_cores_go_unchecked();
  bool check_cores = no_cores.empty();
  if (!check_cores) printf("Core files left unchecked: %s.\n", no_cores.c_str());
  setup_.directory = scratch;
  setup_.core_limit = check_cores ? static_cast<long>(CORE_ROOM) : 1;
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
    empty_folder(scratch);
  }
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

// The same dropped stop, come as the wait begins: after the program has
// looked for a stop and before pselect() lets signals in. The program takes
// it all the same and puts key mode on again, rather than waiting in the
// mode that the stop put back. A library loaded into the program
// (tests/terminal/stop_at_the_wait.c) raises it there, at the entry of the
// first pselect(), once the test has marked key mode.
TEST_F(AtATerminal, StopDroppedAsTheWaitBeginsTakesKeyModeAgain) {
  if (under_an_emulator()) {
    GTEST_SKIP() << "Skipped under an emulator, which would load the library into itself.";
  }
  std::string folder = new_scratch_folder("stop");
  ASSERT_NE(folder, "");
  std::string loaded = folder + "/loaded", when = folder + "/when";
  const char *asan = getenv("ASAN_OPTIONS");
  std::string asan_options = asan != nullptr ? asan : "";
  setenv("LD_PRELOAD", STOP_AT_THE_WAIT, 1);
  setenv("ZERO_FINDER_LOADED_MARK", loaded.c_str(), 1);
  setenv("ZERO_FINDER_STOP_WHEN", when.c_str(), 1);
  // The sanitized program's runtime would otherwise insist on coming first.
  setenv("ASAN_OPTIONS", (asan_options + ":verify_asan_link_order=0").c_str(), 1);
  start();
  unsetenv("LD_PRELOAD");
  unsetenv("ZERO_FINDER_LOADED_MARK");
  unsetenv("ZERO_FINDER_STOP_WHEN");
  if (asan != nullptr) {
    setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(await_key_mode());
  ASSERT_NO_FATAL_FAILURE(read_the_line());
  if (access(loaded.c_str(), F_OK) != 0) {
    GTEST_SKIP() << "The program loads no library (a static program), so nothing lands the stop "
                    "before pselect().";
  }
  struct termios marked;
  ASSERT_EQ(tcgetattr(pair_.slave, &marked), 0);
  marked.c_cc[VTIME] = 5;
  ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &marked), 0);
  int go = open(when.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(go, 0);
  close(go);
  ASSERT_NO_FATAL_FAILURE(await_key_mode_again("key mode after the stop", marked));
  ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("x"));
}

TEST_F(AtATerminal, HangupWithTheSignalIgnoredEndsTheWait) {
  setup_.ignore_hangup = true;
  ASSERT_NO_FATAL_FAILURE(start_waiting());
  close(pair_.master);
  pair_.master = -1;
  EXPECT_TRUE(exited_with(finish(), 0)) << about_the_end();
}

// Why a job-control test skips itself under memcheck.
const char STOPS_UNDER_MEMCHECK[] =
    "Skipped under memcheck: the job-control schedules run out of time at its pace, and a stop "
    "sent to the job is not seen as that stop in time.";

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
  // the mode before, but not the same. With take false, it sets the mode
  // while the job still holds the terminal, as stty from another terminal would.
  // With raw, the shell's mode has no line input or echo, as a line editor's.
  void shell_takes_the_terminal(bool take = true, bool raw = false) {
    if (take) {
      ASSERT_TRUE(give_terminal_to_job(shell_, false));
    }
    shell_mode_ = before_;
    shell_mode_.c_lflag ^= ECHOCTL;
    shell_mode_.c_cc[VERASE] = 8;
    if (raw) {
      shell_mode_.c_lflag &= ~(ICANON | ECHO);
      shell_mode_.c_cc[VMIN] = 1;
      shell_mode_.c_cc[VTIME] = 0;
    }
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

  // The shell takes the terminal back and changes only an input flag that
  // key mode leaves alone, as stty ixany (or -ixany) there would.
  void shell_changes_only_an_input_flag() {
    ASSERT_TRUE(give_terminal_to_job(shell_, false));
    ASSERT_EQ(tcgetattr(pair_.slave, &shell_mode_), 0);
    shell_mode_.c_iflag ^= IXANY;
    ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &shell_mode_), 0);
  }

  bool stopped_by(int status, int signal_number) {
    return status != -1 && WIFSTOPPED(status) && WSTOPSIG(status) == signal_number;
  }

  // The ioctl calls of a run at the front that a key ends, as strace counts
  // them, to choose the one that a run is to hold.
  // With syscalls, those calls are traced too (the trace keeps them; calls
  // holds the ioctl calls alone). Started in the background, the job waits
  // there: the parent ignores SIGTTOU, and SIGTTIN for the key.
  void trace_a_run_ended_by_a_key(std::vector<std::string> *calls, bool in_front = true,
                                  const std::string &syscalls = "ioctl") {
    setup_.command = traced_command(program_command(), trace_path(), 0, 0, syscalls);
    ASSERT_NO_FATAL_FAILURE(start_job_at(in_front));
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
    ASSERT_NO_FATAL_FAILURE(type("x"));
    ASSERT_TRUE(exited_with(job_status(), 0)) << "the traced run did not end on its key";
    end_job_shell(&shell_);
    read_available(pair_.master, 0);
    tcflush(pair_.slave, TCIFLUSH);  // the key, where a read from the background failed
    *calls = traced_calls(trace_path());
    ASSERT_FALSE(calls->empty()) << "strace traced no call";
    setup_.command = program_command();
  }

  // Starts the job under strace, holding ioctl call number held, and waits
  // until the hold has begun; a signal sent now lands during the hold.
  // With await, it also waits for the hold, else the test calls await_the_hold.
  // The call is an ioctl unless syscall names another.
  void start_job_holding(int held, bool in_front, bool await = true,
                         const std::string &syscall = "ioctl") {
    ASSERT_GT(held, 0) << "the call to hold is not in the trace";
    unlink(trace_path().c_str());
    setup_.command = traced_command(program_command(), trace_path(), held, HOLD_MS, syscall);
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
      trace_folder_ = new_scratch_folder("trace");
      trace_path_ = trace_folder_ + "/calls";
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

// The call just before key mode is first set, as a trace names it: its system
// call, and its number among the calls of that system call.
struct traced_call {
  std::string syscall;
  int number = 0;
};

traced_call call_before_key_mode(const std::string &trace_path) {
  std::vector<std::string> names;
  bool key_mode_set = false;
  for (const std::string &line : lines_of(file_text(trace_path))) {
    size_t name_end = line.find('(');
    if (name_end == std::string::npos || line.compare(0, 3, "---") == 0) continue;
    if (line.find("TCSETS") != std::string::npos) {
      key_mode_set = true;
      break;
    }
    names.push_back(line.substr(0, name_end));
  }
  traced_call call;
  if (names.empty() || !key_mode_set) return call;
  call.syscall = names.back();
  for (const std::string &name : names) call.number += name == call.syscall;
  return call;
}

// A stop, wherever it lands in the wait, gives the shell the terminal; on the
// continue the program saves the mode it finds then, whatever the shell
// changed, a control character alone included, and puts key mode on again.
TEST_F(UnderAShell, StopGivesTheShellItsModeAndContinueTakesKeyModeAgain) {
  if (under_memcheck()) GTEST_SKIP() << STOPS_UNDER_MEMCHECK;
  enum held_point { NONE, MODE_READ, JUST_BEFORE_KEY_MODE_SET, KEY_MODE_SET };
  // What the shell changes while the job is stopped: its own mode in place
  // of the one in force, or only a part of the one in force.
  enum shell_change { WHOLE_MODE, CONTROL_CHARACTERS, INPUT_FLAG };
  const struct {
    const char *name;
    int number;
    bool restores;  // SIGSTOP cannot be caught: the mode stays as it is until the continue
    std::vector<int> blocked, ignored;  // by the parent
    held_point held;                    // the call during which the stop comes
    shell_change change;
    bool in_front = true;  // else started in the background, where it sets key mode
  } stops[] = {
      {"SIGTSTP", SIGTSTP, true, {}, {}, NONE, WHOLE_MODE},
      {"SIGTTIN", SIGTTIN, true, {}, {}, NONE, WHOLE_MODE},
      {"SIGTTOU", SIGTTOU, true, {}, {}, NONE, WHOLE_MODE},
      {"SIGSTOP", SIGSTOP, false, {}, {}, NONE, WHOLE_MODE},
      {"SIGSTOP, SIGCONT blocked by the parent", SIGSTOP, false, {SIGCONT}, {}, NONE, WHOLE_MODE},
      {"SIGSTOP, SIGCONT ignored by the parent", SIGSTOP, false, {}, {SIGCONT}, NONE, WHOLE_MODE},
      {"SIGSTOP, only control characters changed",
       SIGSTOP,
       false,
       {},
       {},
       NONE,
       CONTROL_CHARACTERS},
      {"SIGSTOP, only an input flag (IXANY) changed", SIGSTOP, false, {}, {}, NONE, INPUT_FLAG},
      {"SIGTSTP while the mode is read", SIGTSTP, true, {}, {}, MODE_READ, WHOLE_MODE},
      {"SIGSTOP while the mode is read", SIGSTOP, false, {}, {}, MODE_READ, WHOLE_MODE},
      {"SIGSTOP as key mode is put on", SIGSTOP, false, {}, {}, KEY_MODE_SET, WHOLE_MODE},
      // The mode read before the stop is not the one to build key mode from.
      {"SIGSTOP just before key mode is put on",
       SIGSTOP,
       false,
       {},
       {},
       JUST_BEFORE_KEY_MODE_SET,
       WHOLE_MODE},
      {"SIGTSTP just before key mode is put on",
       SIGTSTP,
       true,
       {},
       {},
       JUST_BEFORE_KEY_MODE_SET,
       WHOLE_MODE},
      {"SIGSTOP just before key mode is put on in the background, SIGTTOU ignored",
       SIGSTOP,
       false,
       {},
       {SIGTTOU, SIGTTIN},
       JUST_BEFORE_KEY_MODE_SET,
       WHOLE_MODE,
       false},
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
    } else if (stop.held == JUST_BEFORE_KEY_MODE_SET) {
      // Whatever call that is, as a run like this one traces it.
      std::vector<std::string> these_calls;
      ASSERT_NO_FATAL_FAILURE(
          trace_a_run_ended_by_a_key(&these_calls, stop.in_front, "rt_sigprocmask,rt_sigpending"));
      traced_call before = call_before_key_mode(trace_path());
      ASSERT_NO_FATAL_FAILURE(
          start_job_holding(before.number, stop.in_front, true, before.syscall));
      ASSERT_NO_FATAL_FAILURE(signal_during_the_hold(stop.number));
      ASSERT_NO_FATAL_FAILURE(read_the_line());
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
    if (stop.change == CONTROL_CHARACTERS) {
      ASSERT_NO_FATAL_FAILURE(shell_changes_only_control_characters());
    } else if (stop.change == INPUT_FLAG) {
      ASSERT_NO_FATAL_FAILURE(shell_changes_only_an_input_flag());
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
  if (under_memcheck()) GTEST_SKIP() << STOPS_UNDER_MEMCHECK;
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

// Once continued, the program puts back no mode until it has taken the
// terminal again: a signal that ends or stops it before then leaves the mode
// that the shell set while it was stopped, a raw one too. Each ending signal
// is sent while the job is stopped, so that it is pending at the continue; the
// second stop comes while strace holds the stop's handler just after the
// continue.
TEST_F(UnderAShell, SignalBeforeTheTerminalIsTakenAgainLeavesTheShellsMode) {
  if (under_memcheck()) GTEST_SKIP() << STOPS_UNDER_MEMCHECK;
  const struct {
    const char *name;
    bool in_front;                  // started there; else it stops at once by SIGTTOU
    int stop;                       // sent to stop it, or 0 when it stops by itself
    bool shell_takes_the_terminal;  // else the shell only sets its mode, and the job keeps it
    int pending;                    // sent while it is stopped, or 0
    int right_after_the_continue;   // sent during the hold, or 0
    bool raw = false;               // the shell's mode is raw
  } ways[] = {
#ifdef SIGPWR
      {"started in the background, SIGPWR while stopped, then fg", false, 0, true, SIGPWR, 0},
#endif
      {"started in the background, SIGHUP while stopped, then fg", false, 0, true, SIGHUP, 0},
      {"started in the background, SIGINT while stopped, then fg", false, 0, true, SIGINT, 0},
      {"started in the background, SIGUSR1 while stopped, then fg", false, 0, true, SIGUSR1, 0},
      {"stopped by SIGTSTP holding the terminal, SIGQUIT, then SIGCONT", true, SIGTSTP, false,
       SIGQUIT, 0},
      {"stopped by SIGSTOP, SIGUSR2 while stopped, then fg", true, SIGSTOP, true, SIGUSR2, 0},
      {"stopped by SIGSTOP, SIGVTALRM while stopped, then fg", true, SIGSTOP, true, SIGVTALRM, 0},
      {"stopped by SIGTSTP, fg, SIGTSTP at once", true, SIGTSTP, true, 0, SIGTSTP},
      // The second stop discards the continue, which the first stop's handler
      // holds off: that handler, continued, is the one to know of it.
      {"stopped by SIGTTIN, a raw mode, fg, SIGTSTP at once", true, SIGTTIN, true, 0, SIGTSTP,
       true},
      {"stopped by SIGTSTP, a raw mode, SIGUSR1 while stopped, then fg", true, SIGTSTP, true,
       SIGUSR1, 0, true},
      {"stopped by SIGSTOP, a raw mode, SIGUSR2 while stopped, then fg", true, SIGSTOP, true,
       SIGUSR2, 0, true},
      {"stopped by SIGSTOP, a raw mode, SIGVTALRM while stopped, then fg", true, SIGSTOP, true,
       SIGVTALRM, 0, true},
  };
  // SIGQUIT: no core file from the system, and an emulator that writes one
  // itself writes it into a scratch folder.
  setup_.core_limit = 1;
  std::string scratch = new_scratch_folder("cores");
  ASSERT_NE(scratch, "");
  setup_.directory = scratch;
  std::string no_strace = why_calls_cannot_be_held();
  for (const auto &way : ways) {
    SCOPED_TRACE(way.name);
    bool held = way.right_after_the_continue != 0;
    if (way.raw && way.stop == SIGSTOP && under_an_emulator()) {
      printf(
          "Skipped the row \"%s\" under the emulator: qemu-user hands the program the signals "
          "pending at a continue in an order of its own, and a raw mode set while SIGSTOP held "
          "the program is then at times taken for its own key mode changed in part.\n",
          way.name);
      continue;
    }
    if (held && way.raw && under_an_emulator()) {
      printf(
          "Skipped the row \"%s\" under the emulator: strace holds qemu-user's own host "
          "calls, not the program's, and at times qemu has not yet taken the continue when the "
          "held call begins; the second stop then lands where the program is not known to have "
          "gone on.\n",
          way.name);
      continue;
    }
    if (held && !no_strace.empty()) {
      printf("Skipped the row \"%s\": %s.\n", way.name, no_strace.c_str());
      continue;
    }
    // strace's line for the stop, which the held rows' stops are.
    const char *stopped_mark = way.stop == SIGTTIN ? "stopped by SIGTTIN" : "stopped by SIGTSTP";
    int hold_at = 0;
    if (held) {
      // The handler's first sigaction call after the stop, which puts the
      // handler back, as strace counts a run that only stops and goes on.
      setup_.command = traced_command(program_command(), trace_path(), 0, 0, "rt_sigaction");
      ASSERT_NO_FATAL_FAILURE(start_job_at(true));
      ASSERT_NO_FATAL_FAILURE(await_key_mode());
      ASSERT_NO_FATAL_FAILURE(read_the_line());
      ASSERT_EQ(kill(shell_.job, way.stop), 0);
      ASSERT_TRUE(stopped_by(job_status(), way.stop));
      ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
      ASSERT_NO_FATAL_FAILURE(bring_to_the_front_and_type_a_key());
      end_job_shell(&shell_);
      read_available(pair_.master, 0);
      hold_at = call_number_after(trace_path(), "rt_sigaction", stopped_mark);
      setup_.command = program_command();
      ASSERT_NO_FATAL_FAILURE(start_job_holding(hold_at, true, false, "rt_sigaction"));
    } else {
      ASSERT_NO_FATAL_FAILURE(start_job_at(way.in_front));
    }
    int stopped_by_signal = SIGTTOU;
    if (way.stop != 0) {
      ASSERT_NO_FATAL_FAILURE(await_key_mode());
      ASSERT_EQ(kill(shell_.job, way.stop), 0);
      stopped_by_signal = way.stop;
    }
    ASSERT_TRUE(stopped_by(job_status(), stopped_by_signal));
    ASSERT_NO_FATAL_FAILURE(read_the_line());
    ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal(way.shell_takes_the_terminal, way.raw));
    if (way.pending != 0) {
      ASSERT_EQ(kill(shell_.job, way.pending), 0);
    }
    if (way.shell_takes_the_terminal) {
      ASSERT_TRUE(give_terminal_to_job(shell_, true));
    }
    ASSERT_EQ(kill(shell_.job, SIGCONT), 0);
    if (held) {
      ASSERT_NO_FATAL_FAILURE(await_the_hold(hold_at));
      ASSERT_NO_FATAL_FAILURE(signal_during_the_hold(way.right_after_the_continue));
    }
    int status = job_status();
    if (held) {
      ASSERT_TRUE(stopped_by(status, way.right_after_the_continue)) << "wait status " << status;
    } else {
      EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == way.pending)
          << "wait status " << status;
    }
    EXPECT_EQ(mode_difference_from(shell_mode_), "");
    if (held) {
      // And at the next fg the job takes the terminal as the shell left it.
      ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
      ASSERT_NO_FATAL_FAILURE(bring_to_the_front_and_type_a_key());
    }
    end_job_shell(&shell_);
    read_available(pair_.master, 0);
  }
}

// The shell takes the terminal back from the waiting job without stopping
// it, and sets its own mode, or leaves key mode in force; then a key or an
// ending signal ends the job. A key makes the job's read fail, where the
// parent ignores SIGTTIN, and it ends with status 0. The shell's own mode
// stays; key mode as the job set it is undone from the background, unless
// a set from there would stop the job (SIGTTOU neither ignored nor blocked).
TEST_F(UnderAShell, TerminalTakenBackWithoutAStopKeepsTheShellsMode) {
  const struct {
    const char *name;
    bool shell_sets_its_mode;           // else key mode stays in force
    std::vector<int> ignored, blocked;  // by the parent
    int ending;                         // the signal that ends the job, or 0 for a key
    bool undone;                        // key mode is undone
  } ways[] = {
      {"the shell's mode, a key", true, {SIGTTIN}, {}, 0, false},
      {"the shell's mode, SIGTERM, SIGTTOU blocked", true, {}, {SIGTTOU}, SIGTERM, false},
      {"key mode left, SIGINT, SIGTTOU blocked", false, {}, {SIGTTOU}, SIGINT, true},
      {"key mode left, SIGTERM, SIGTTOU ignored", false, {SIGTTOU}, {}, SIGTERM, true},
      {"key mode left, a key, SIGTTOU ignored", false, {SIGTTIN, SIGTTOU}, {}, 0, true},
      {"key mode left, SIGTERM, which a set from there would stop", false, {}, {}, SIGTERM, false},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.name);
    setup_.ignored_signals = way.ignored;
    setup_.blocked_signals = way.blocked;
    tcflush(pair_.slave, TCIFLUSH);  // a key the last row left unread
    ASSERT_NO_FATAL_FAILURE(start_job_at(true));
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
    ASSERT_NO_FATAL_FAILURE(read_the_line());
    struct termios expected = before_;
    if (way.shell_sets_its_mode) {
      ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
      expected = shell_mode_;
    } else {
      ASSERT_TRUE(give_terminal_to_job(shell_, false));
      if (!way.undone) {
        ASSERT_EQ(tcgetattr(pair_.slave, &expected), 0);
      }
    }
    int status;
    if (way.ending == 0) {
      ASSERT_NO_FATAL_FAILURE(type("x\r"));  // a line, where the shell's mode reads lines
      status = job_status();
      EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status;
    } else {
      ASSERT_EQ(kill(shell_.job, way.ending), 0);
      status = job_status();
      EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == way.ending)
          << "wait status " << status;
    }
    EXPECT_EQ(mode_difference_from(expected), "");
    end_job_shell(&shell_);
    read_available(pair_.master, 0);  // the key, echoed in the shell's mode
  }
}

// A stop that comes as the wait ends, once the key is read and while the
// program checks that it still holds the terminal or reads the mode in force,
// waits until the mode is back; the shell then sets its own, and after fg the
// job ends leaving it.
TEST_F(UnderAShell, StopAsTheWaitEndsLeavesTheShellsMode) {
  if (under_memcheck()) GTEST_SKIP() << STOPS_UNDER_MEMCHECK;
  std::string no_strace = why_calls_cannot_be_held();
  if (!no_strace.empty()) GTEST_SKIP() << no_strace;
  // The end's check of who holds the terminal is the run's last one; the
  // first mode read after it is the end's.
  const struct {
    const char *name;
    bool mode_read;
  } holds[] = {
      {"while it checks that it holds the terminal", false},
      {"while it reads the mode", true},
  };
  std::vector<std::string> calls;
  ASSERT_NO_FATAL_FAILURE(trace_a_run_ended_by_a_key(&calls));
  for (const auto &hold : holds) {
    SCOPED_TRACE(hold.name);
    int held = call_number(calls, "TIOCGPGRP", 1, true);
    if (hold.mode_read) held = call_number(calls, "TCGETS", held);
    ASSERT_NO_FATAL_FAILURE(start_job_holding(held, true, false));
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
    ASSERT_NO_FATAL_FAILURE(type("x"));
    ASSERT_NO_FATAL_FAILURE(await_the_hold(held));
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
    end_job_shell(&shell_);
    read_available(pair_.master, 0);
  }
}

// Key mode changed in part while the job holds the terminal, as stty time 5
// from another terminal does, is still the wait's own: the key ends the wait
// with the saved mode put back, after a stop and fg as well.
TEST_F(UnderAShell, KeyModeChangedInPartIsStillUndone) {
  const struct {
    const char *name;
    int stop;  // before the change, followed by fg; or 0
  } ways[] = {
      {"without a stop", 0},
      {"after SIGTSTP and fg", SIGTSTP},
      {"after SIGSTOP and fg", SIGSTOP},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.name);
    if (way.stop != 0 && under_memcheck()) {
      printf("Skipped the row \"%s\": %s\n", way.name, STOPS_UNDER_MEMCHECK);
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(start_job_at(true));
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
    ASSERT_NO_FATAL_FAILURE(read_the_line());
    shell_mode_ = before_;
    if (way.stop != 0) {
      ASSERT_EQ(kill(shell_.job, way.stop), 0);
      ASSERT_TRUE(stopped_by(job_status(), way.stop));
      ASSERT_NO_FATAL_FAILURE(shell_takes_the_terminal());
      ASSERT_TRUE(give_terminal_to_job(shell_, true));
      ASSERT_EQ(kill(shell_.job, SIGCONT), 0);
      ASSERT_NO_FATAL_FAILURE(await_key_mode_again("key mode after fg", shell_mode_));
    }
    struct termios changed;
    ASSERT_EQ(tcgetattr(pair_.slave, &changed), 0);
    changed.c_cc[VTIME] = 5;
    ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &changed), 0);
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("x"));
    end_job_shell(&shell_);
  }
}

// Started in the background, the program stops when it would take the
// terminal, and saves the mode in force when the shell hands it over.
TEST_F(UnderAShell, StartedInTheBackgroundSavesTheModeItFindsAtTheFront) {
  if (under_memcheck()) GTEST_SKIP() << STOPS_UNDER_MEMCHECK;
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
  if (under_memcheck()) GTEST_SKIP() << STOPS_UNDER_MEMCHECK;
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
