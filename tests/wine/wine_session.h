// Test support for the Wine suites: each run of Wine starts a session of
// its own. Once a run has ended, Wine's server and the processes of its
// session (services, the desktop, the console) wind down for a while, and a
// run started meanwhile in the same prefix joins that session as it shuts
// down, with processes that hold the last run's descriptors. So a test
// waits for the last session to end before it starts Wine.
#ifndef ZERO_FINDER_WINE_SESSION_H_
#define ZERO_FINDER_WINE_SESSION_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "child_process.h"

// Waits until the Wine server of the prefix has ended (at once when none
// runs); fails when it would not within timeout_ms.
inline void await_the_last_wine_session(const std::string &prefix, int timeout_ms) {
  child_setup setup;
  setup.command = {"/bin/sh", "-c", "WINEPREFIX=\"$0\" exec wineserver -w", prefix};
  // No standard stream is left closed, for any Wine program to take its
  // number for a descriptor of its own.
  int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(nothing, 0);
  for (int &stream : setup.streams) stream = nothing;
  pid_t pid = start_child(setup);
  close(nothing);
  ASSERT_GT(pid, 0) << "wineserver -w could not be started";
  int status = wait_child(pid, timeout_ms);
  ASSERT_TRUE(exited_with(status, 0))
      << "the Wine session of the last run did not end: wineserver -w, wait status " << status;
}

#endif  // ZERO_FINDER_WINE_SESSION_H_
