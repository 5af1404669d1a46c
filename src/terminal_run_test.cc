// The built program at a real pseudo-terminal, and with no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "child_run.h"
#include "terminal_fixture.h"

namespace {

const char REPORT[] = "E' stato rilevato uno zero in: -0.599866 \n";
const char REPORT_ON_SCREEN[] = "E' stato rilevato uno zero in: -0.599866 \r\n";
const int PATIENCE_MS = 10000;  // for things that must happen
const int QUIET_MS = 300;       // for things that must not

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
  void SetUp() override { prepare({ZERO_FINDER_PATH}, PATIENCE_MS); }
};

TEST_F(AtATerminal, ShowsTheLineThenWaitsForAKey) {
  start();
  std::string screen = read_until(pair_.master, REPORT_ON_SCREEN, PATIENCE_MS);
  EXPECT_EQ(screen, REPORT_ON_SCREEN);
  ASSERT_TRUE(wait_for_key_mode(pair_.slave, PATIENCE_MS));
  EXPECT_TRUE(still_running(pid_, QUIET_MS));

  type("x");
  EXPECT_TRUE(exited_with(finish(), 0));
  EXPECT_TRUE(mode_as_before());
  EXPECT_EQ(read_available(pair_.master, 50), "") << "the key was echoed";
}

// Every key ends the wait with status 0, consumed whole and unechoed, and the
// terminal is left exactly as it was.
TEST_F(AtATerminal, AnyKeyEndsTheWaitLeavingNothingBehind) {
  const char *const keys[] = {
      "x",
      "\r",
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
    start_waiting();
    read_available(pair_.master, 10);
    type(key);
    EXPECT_TRUE(exited_with(finish(), 0));
    EXPECT_TRUE(mode_as_before());
    EXPECT_EQ(pending_input(pair_.slave), "");
    EXPECT_EQ(read_available(pair_.master, 20), "") << "the key was echoed";
  }
}

TEST_F(AtATerminal, KeyTypedBeforeTheWaitEndsItAtOnce) {
  type("x");
  start();
  EXPECT_TRUE(exited_with(finish(), 0));
  EXPECT_TRUE(mode_as_before());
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
    start_waiting();
    EXPECT_TRUE(still_running(pid_, QUIET_MS));
    type("k");
    EXPECT_TRUE(exited_with(finish(), 0));
  }
  close(null_input);
  close(typed.read);
}

TEST_F(AtATerminal, OutputIntoAFileIsWrittenAfterTheKey) {
  char path[] = "/tmp/zero_finder_output_XXXXXX";
  int file = mkstemp(path);
  ASSERT_GE(file, 0);
  setup_.streams[1] = file;
  start_waiting();
  EXPECT_EQ(file_text(path), "");
  type("\r");
  EXPECT_TRUE(exited_with(finish(), 0));
  EXPECT_EQ(file_text(path), REPORT);
  close(file);
  unlink(path);
}

TEST_F(AtATerminal, ClosedOutputNeverReachesTheTerminal) {
  setup_.streams[1] = -1;
  start_waiting();
  type("x");
  EXPECT_TRUE(exited_with(finish(), 0));
  EXPECT_EQ(read_available(pair_.master, 50), "");
}

TEST_F(AtATerminal, TerminationDuringTheWaitRestoresTheTerminal) {
  const int signals[] = {SIGTERM, SIGHUP};
  for (int signal_number : signals) {
    SCOPED_TRACE(strsignal(signal_number));
    start_waiting();
    ASSERT_EQ(kill(pid_, signal_number), 0);
    int status = finish();
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    EXPECT_TRUE(mode_as_before());
  }
}

TEST_F(AtATerminal, HangupWithTheSignalIgnoredEndsTheWait) {
  setup_.ignore_hangup = true;
  start_waiting();
  close(pair_.master);
  pair_.master = -1;
  EXPECT_TRUE(exited_with(finish(), 0));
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
    setup.command = {ZERO_FINDER_PATH};
    if (c.argument != nullptr) setup.command.push_back(c.argument);
    setup.streams[0] = input;
    setup.streams[1] = output_fd;
    setup.streams[2] = errors.write;
    pid_t pid = start_child(setup);
    close(input);
    close(errors.write);
    close(output.write);
    if (output_fd != output.write) close(output_fd);

    EXPECT_TRUE(exited_with(wait_child(pid, PATIENCE_MS), 0));
    EXPECT_EQ(read_available(errors.read, 0), "");
    if (c.output == nullptr && !c.closed_reader) {
      EXPECT_EQ(read_available(output.read, 0), REPORT);
    }
    if (!c.closed_reader) close(output.read);
    close(errors.read);
  }
}

}  // namespace
