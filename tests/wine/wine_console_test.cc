// The Windows exe under Wine, fed through its console's input buffer. The
// driver, a second Windows program on the same console, starts the exe, writes
// input records as a keyboard and mouse would, and judges each case of its
// own table against what the case expects (tests/wine/console_driver.cc). It
// prints "ok NAME" or "not ok NAME: expected X, got Y" for each case and a
// closing "N passed, N failed". Each test runs the driver at a
// pseudo-terminal of its own for one group of cases.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "read_text.h"
#include "wine_session.h"

namespace {

const int PATIENCE_MS = 180000;  // a whole group, a cold Wine start included

std::string windows_path(const std::string &path) {
  std::string windows = "Z:" + path;
  for (char &c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

// Reads the closing count "N passed, N failed" from a line; false when the
// line is another.
bool count_line(const std::string &line, int *passed, int *failed) {
  char rest = 0;
  return sscanf(line.c_str(), "%d passed, %d failed%c", passed, failed, &rest) == 2;
}

// True once the text ends with the closing count: the driver is done, though
// Wine's server, which shares its output, may keep the pipe open a while.
bool counted(const std::string &text) {
  if (text.empty() || text.back() != '\n') return false;
  size_t start = text.rfind('\n', text.size() - 2);
  start = start == std::string::npos ? 0 : start + 1;
  std::string line = text.substr(start, text.size() - 1 - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  int passed, failed;
  return count_line(line, &passed, &failed);
}

// Runs the driver for one group and returns what it printed; its wait status
// in *status. Its console is a pseudo-terminal whose screen output is read and
// dropped, so that it never fills up. Its standard error, which every process
// of its Wine session inherits (services, the desktop, the console), is kept
// apart from its report: what Wine itself says there ("wine: Unhandled page
// fault ...") comes back in *wine_said.
void run_driver(const std::string &group, std::string *text, int *status, std::string *wine_said) {
  ASSERT_NO_FATAL_FAILURE(await_the_last_wine_session(WINE_PREFIX, PATIENCE_MS));
  terminal_pair terminal = open_terminal();
  ASSERT_GE(terminal.master, 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  child_setup setup;
  setup.command = {WINE_RUN, WINE_PREFIX, CONSOLE_DRIVER_EXE, windows_path(ZERO_FINDER_EXE), group};
  setup.terminal = terminal.slave;
  setup.streams[0] = terminal.slave;
  setup.streams[1] = report[1];
  char messages_path[] = "/tmp/zero_finder_wine_messages_XXXXXX";
  int messages = mkstemp(messages_path);
  ASSERT_GE(messages, 0);
  unlink(messages_path);
  setup.streams[2] = messages;
  pid_t pid = start_child(setup);
  close(report[1]);
  if (pid <= 0) {
    close(messages);
    close(report[0]);
    close_terminal(&terminal);
    FAIL() << "the driver could not be started";
  }
  bool open = true;
  int screen = terminal.master;
  while (open) {
    struct pollfd ready[2] = {{report[0], POLLIN, 0}, {screen, POLLIN, 0}};
    if (poll(ready, 2, PATIENCE_MS) <= 0) break;
    char chunk[512];
    if (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (read(screen, chunk, sizeof chunk) <= 0) screen = -1;
    }
    if (ready[0].revents & (POLLIN | POLLHUP)) {
      ssize_t got = read(report[0], chunk, sizeof chunk);
      if (got <= 0) open = false;
      if (got > 0) text->append(chunk, got);
      if (counted(*text)) open = false;
    }
  }
  *status = wait_child(pid, PATIENCE_MS);
  char chunk[512];
  ssize_t got;
  for (off_t at = 0; (got = pread(messages, chunk, sizeof chunk, at)) > 0; at += got) {
    wine_said->append(chunk, got);
  }
  close(messages);
  close(report[0]);
  close_terminal(&terminal);
}

// Runs one group: every case passed, and the closing count matches the lines.
void expect_group_passes(const std::string &group) {
  std::string text;
  int status = -1;
  std::string wine_said;
  ASSERT_NO_FATAL_FAILURE(run_driver(group, &text, &status, &wine_said));
  // Wine's own messages judge nothing, but they go with any failure.
  SCOPED_TRACE("on the driver's standard error, from Wine itself: " +
               (wine_said.empty() ? std::string("nothing") : wine_said));
  if (!wine_said.empty()) printf("Wine itself said, apart from the report:\n%s", wine_said.c_str());
  int ok = 0;
  int not_ok = 0;
  std::string failures;  // the "not ok" lines
  std::string other;     // lines that are neither a case nor the count
  int passed = -1;
  int failed = -1;
  for (std::string line : lines_of(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 3, "ok ") == 0) {
      ++ok;
    } else if (line.compare(0, 7, "not ok ") == 0) {
      ++not_ok;
      failures += line + "\n";
    } else if (passed < 0 && count_line(line, &passed, &failed)) {
      // the closing count
    } else {
      other += line + "\n";
    }
  }
  EXPECT_EQ(not_ok, 0) << "cases of group " << group << " failed:\n" << failures;
  ASSERT_GE(passed, 0) << "the driver stopped before its count; it printed:\n" << text;
  EXPECT_EQ(passed, ok) << "the count of passed cases differs from the ok lines";
  EXPECT_GT(passed + failed, 0) << "no case was run";
  EXPECT_EQ(failed, not_ok) << "the count of failed cases differs from the not ok lines";
  EXPECT_EQ(other, "") << "the driver printed something else";
  EXPECT_TRUE(exited_with(status, not_ok == 0 ? 0 : 1)) << "the driver's wait status: " << status;
}

TEST(WineConsoleInput, SkippedRecordsLeaveItWaiting) { expect_group_passes("waits"); }

TEST(WineConsoleInput, KeysEndItAndLeaveTheirRelease) { expect_group_passes("ends"); }

TEST(WineConsoleInput, KeysTypedAheadEndItAtOnce) { expect_group_passes("typeahead"); }

TEST(WineConsoleInput, RedirectedInputIsNeitherReadNorWaitedOn) { expect_group_passes("stdin"); }

TEST(WineConsoleInput, OutputIsOnTheConsoleBeforeTheWaitAndInFilesAfterIt) {
  expect_group_passes("stdout");
}

TEST(WineConsoleInput, WithNoConsoleItEndsAtOnce) { expect_group_passes("detached"); }

TEST(WineConsoleInput, ControlEventDuringTheWaitPutsTheModeBackFirst) {
  expect_group_passes("control");
}

}  // namespace
