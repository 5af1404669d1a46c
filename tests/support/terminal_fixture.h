// Test support: a program started on a pseudo-terminal that is its
// controlling terminal, with all three standard streams on it unless a test
// changes setup_ before start().
#ifndef ZERO_FINDER_TERMINAL_FIXTURE_H_
#define ZERO_FINDER_TERMINAL_FIXTURE_H_

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_run.h"

class TerminalFixture : public testing::Test {
 protected:
  // Call from SetUp: the command to run, and how long to wait for what must happen.
  void prepare(const std::vector<std::string> &command, int patience_ms) {
    patience_ms_ = patience_ms;
    pair_ = open_terminal();
    ASSERT_GE(pair_.master, 0);
    ASSERT_EQ(tcgetattr(pair_.slave, &before_), 0);
    setup_.command = command;
    setup_.terminal = pair_.slave;
    for (int &stream : setup_.streams) stream = pair_.slave;
  }

  void TearDown() override {
    if (pid_ > 0) wait_child(pid_, 0);
    close_terminal(&pair_);
  }

  // Each run starts from the mode before, whatever the last one left.
  void start() {
    ASSERT_EQ(tcsetattr(pair_.slave, TCSANOW, &before_), 0);
    pid_ = start_child(setup_);
    ASSERT_GT(pid_, 0);
  }

  // Starts the program and waits until it is reading keys.
  void start_waiting() {
    start();
    ASSERT_TRUE(wait_for_key_mode(pair_.slave, patience_ms_)) << "the key wait never began";
  }

  void type(const std::string &bytes) {
    ASSERT_EQ(write(pair_.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The program's wait status once it has ended, or -1 if it would not.
  int finish() {
    int status = wait_child(pid_, patience_ms_);
    pid_ = -1;
    return status;
  }

  bool mode_as_before() {
    struct termios after;
    return tcgetattr(pair_.slave, &after) == 0 && same_mode(before_, after);
  }

  int patience_ms_ = 0;
  terminal_pair pair_;
  struct termios before_;
  child_setup setup_;
  pid_t pid_ = -1;
};

#endif  // ZERO_FINDER_TERMINAL_FIXTURE_H_
