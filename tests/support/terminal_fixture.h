// Test support: a program started on a pseudo-terminal that is its
// controlling terminal, with all three standard streams on it unless a test
// changes setup_ before start(). The helpers that can fail do so with a fatal
// failure: call them inside ASSERT_NO_FATAL_FAILURE, so that a row that has
// gone wrong stops the test at once, with its first message last. Where no
// pseudo-terminal can be opened (a build root without devpts), the test is
// skipped with the reason.
#ifndef ZERO_FINDER_TERMINAL_FIXTURE_H_
#define ZERO_FINDER_TERMINAL_FIXTURE_H_

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "patience.h"
#include "pseudo_terminal.h"
#include "read_text.h"
#include "scratch_folder.h"

class TerminalFixture : public testing::Test {
 protected:
  // How long the screen must stay blank for a key to count as not echoed.
  static const int ECHO_QUIET_MS = 50;

  // Call from SetUp: the command to run, and how long to wait for what must happen.
  void prepare(const std::vector<std::string> &command, int patience_ms) {
    patience_ms_ = patience_ms;
    pair_ = open_terminal();
    if (pair_.master < 0) {
      GTEST_SKIP() << "no pseudo-terminal: " << strerror(errno);
    }
    ASSERT_EQ(tcgetattr(pair_.slave, &before_), 0);
    setup_.command = command;
    setup_.terminal = pair_.slave;
    for (int &stream : setup_.streams) stream = pair_.slave;
  }

  void TearDown() override {
    if (pid_ > 0) wait_child(pid_, 0);
    close_terminal(&pair_);
  }

  // Each run starts from the mode before, whatever the last one left, and
  // from what before_each_run() waits for.
  void start() {
    ASSERT_NO_FATAL_FAILURE(before_each_run());
    ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &before_), 0);
    pid_ = start_child(setup_);
    ASSERT_GT(pid_, 0) << "the program could not be started";
  }

  // Called as each run starts, before the program: nothing to wait for here.
  virtual void before_each_run() {}

  // True until the program has ended.
  virtual bool program_running() { return still_running(pid_, 0); }

  // Waits until the program is reading keys; fails as soon as it has ended
  // instead.
  void await_key_mode() {
    long deadline = now_ms() + patience_ms_;
    while (!wait_for_key_mode(pair_.slave, 0)) {
      ASSERT_TRUE(program_running()) << "the program ended without waiting for a key";
      ASSERT_LT(now_ms(), deadline) << "the key wait never began";
      sleep_ms(2);
    }
  }

  // Starts the program and waits until it is reading keys.
  void start_waiting() {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
  }

  void type(const std::string &bytes) {
    ASSERT_EQ(write(pair_.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The program's wait status once it has ended, or -1 if it would not.
  virtual int finish() {
    int status = wait_child(pid_, patience_ms_);
    ended_pid_ = pid_;
    pid_ = -1;
    return status;
  }

  // What the test can tell of why the program that has just ended ended as
  // it did, to go with a wait status that was not the one expected; empty
  // when it has nothing to tell.
  virtual std::string about_the_end() { return ""; }

  // The mode the program must leave the terminal in.
  virtual const struct termios &mode_to_end_in() { return before_; }

  // Types a key into the wait: the program must end with status 0, leave the
  // terminal in the mode it must end in, and show nothing of the key.
  void key_ends_the_wait(const std::string &key) {
    ASSERT_NO_FATAL_FAILURE(type(key));
    int status = finish();
    ASSERT_NE(status, -1) << "the program did not end after the key";
    EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status << about_the_end();
    EXPECT_EQ(mode_difference_within(mode_to_end_in(), mode_return_ms_), "");
    std::string screen = read_available(pair_.master, ECHO_QUIET_MS);
    EXPECT_EQ(echo_in(screen, key), "")
        << "the key was echoed: the screen after it was " << testing::PrintToString(screen);
  }

  // What of the screen after a key counts as its echo: all of it here. A
  // console that writes control sequences of its own leaves those out.
  virtual std::string echo_in(const std::string &screen, const std::string &key) {
    (void)key;
    return screen;
  }

  // With standard output into a file: the file stays empty while the program
  // waits, and holds report, whole, once a key has ended the wait.
  void output_into_a_file_after_the_key(const std::string &report) {
    std::string folder = new_scratch_folder("output");
    ASSERT_NE(folder, "") << "no scratch folder";
    std::string path = folder + "/out.txt";
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    setup_.streams[1] = file;
    file_written_after_the_key(path, report);
    setup_.streams[1] = pair_.slave;
    close(file);
    unlink(path.c_str());
    rmdir(folder.c_str());
  }

  // What differs between the terminal's mode and the one expected, named
  // flag by flag; empty when it is the one expected.
  std::string mode_difference_from(const struct termios &expected) {
    struct termios mode;
    if (tcgetattr(pair_.slave, &mode) != 0) return "the mode could not be read";
    return mode_difference(expected, mode);
  }

  std::string mode_difference_from_before() { return mode_difference_from(before_); }

  // The same, once the terminal has come to the mode expected, or after
  // timeout_ms with what still differs: for a mode that another process
  // puts back after the program has ended.
  std::string mode_difference_within(const struct termios &expected, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    for (;;) {
      std::string difference = mode_difference_from(expected);
      if (difference.empty() || now_ms() >= deadline) return difference;
      sleep_ms(2);
    }
  }

  int patience_ms_ = 0;
  // How long the mode may take to come back once the program has ended: 0
  // for a program that puts it back itself before it ends.
  int mode_return_ms_ = 0;
  terminal_pair pair_;
  struct termios before_;
  child_setup setup_;
  pid_t pid_ = -1;
  pid_t ended_pid_ = -1;

 private:
  void file_written_after_the_key(const std::string &path, const std::string &report) {
    ASSERT_NO_FATAL_FAILURE(start_waiting());
    EXPECT_EQ(file_text(path), "") << "the line was written before the key";
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait("k"));
    EXPECT_EQ(file_text(path), report);
  }
};

#endif  // ZERO_FINDER_TERMINAL_FIXTURE_H_
