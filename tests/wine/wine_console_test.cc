// The Windows exe under Wine, fed through its console's input buffer. The
// driver, a second Windows program on the same console, starts the exe, writes
// input records as a keyboard and mouse would, watches the console's input
// mode and the records left, and prints what it saw, one line per case:
//   GROUP NAME: SEEN
// Each test runs the driver at a pseudo-terminal of its own for one group.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"

namespace {

const int PATIENCE_MS = 180000;  // a whole group, a cold Wine start included

// The driver sets its console to input mode 0x1b7 (unlike Wine's default)
// before each case, so a mode put back shows as 0x1b7.
const char WAITING[] = "mode 0x0";
const char ENDED[] = "exit 0, mode 0x1b7, 1 left";
// A skipped record leaves nothing unread and the exe waiting in mode 0; the
// driver then ends the wait with x.
const char SKIPPED[] = "mode 0x0; 0 left, waiting, mode 0x0; then x: exit 0, mode 0x1b7, 1 left";
const char REPORT[] = "\"E' stato rilevato uno zero in: -0.599866 \\r\\n\"";

std::string windows_path(const std::string &path) {
  std::string windows = "Z:" + path;
  for (char &c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

struct driver_run {
  bool done = false;     // the driver went through the whole group
  bool gave_up = false;  // a patience of the driver's ran out, and it stopped there
  int status = -1;
  std::vector<std::pair<std::string, std::string>> cases;  // name, what it saw
  std::string other;                                       // lines that are neither
};

// Runs the driver for one group. Its console is a pseudo-terminal whose
// screen output is read and dropped, so that it never fills up.
void run_driver(const std::string &group, driver_run *run) {
  terminal_pair terminal = open_terminal();
  ASSERT_GE(terminal.master, 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  child_setup setup;
  setup.command = {WINE_RUN, WINE_PREFIX, CONSOLE_DRIVER_EXE, windows_path(ZERO_FINDER_EXE), group};
  setup.terminal = terminal.slave;
  setup.streams[0] = terminal.slave;
  setup.streams[1] = report[1];
  setup.streams[2] = report[1];
  pid_t pid = start_child(setup);
  close(report[1]);
  if (pid <= 0) {
    close(report[0]);
    close_terminal(&terminal);
    FAIL() << "the driver could not be started";
  }

  std::string text;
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
      if (got > 0) text.append(chunk, got);
    }
  }
  run->status = wait_child(pid, PATIENCE_MS);
  close(report[0]);
  close_terminal(&terminal);

  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string prefix = group + " ";
    size_t colon = line.find(": ");
    if (line == "done") {
      run->done = true;
    } else if (line == "gave up") {
      run->gave_up = true;
    } else if (line.compare(0, prefix.size(), prefix) == 0 && colon != std::string::npos) {
      run->cases.emplace_back(line.substr(prefix.size(), colon - prefix.size()),
                              line.substr(colon + 2));
    } else {
      run->other += line + "\n";
    }
  }
}

void expect_complete(const driver_run &run) {
  EXPECT_FALSE(run.gave_up) << "the exe did not answer in time; the driver stopped there";
  EXPECT_TRUE(exited_with(run.status, 0));
  EXPECT_TRUE(run.done) << "the driver stopped early";
  EXPECT_EQ(run.other, "") << "the driver printed something else";
  EXPECT_FALSE(run.cases.empty());
}

// Every case of the group saw the same.
void expect_each(const std::string &group, const std::string &expected) {
  driver_run run;
  ASSERT_NO_FATAL_FAILURE(run_driver(group, &run));
  expect_complete(run);
  for (const auto &c : run.cases) EXPECT_EQ(c.second, expected) << c.first;
}

// Each named case saw what it should, and nothing else was run.
void expect_cases(const std::string &group,
                  const std::vector<std::pair<std::string, std::string>> &expected) {
  driver_run run;
  ASSERT_NO_FATAL_FAILURE(run_driver(group, &run));
  expect_complete(run);
  EXPECT_EQ(run.cases, expected);
}

TEST(WineConsoleInput, SkippedRecordsLeaveItWaiting) {
  // Modifiers and lock keys alone, the system and menu keys, releases, mouse,
  // focus, menu and window-size records, and keys with no code in their
  // modifier state: each is read and the wait goes on.
  expect_each("skipped", SKIPPED);
}

TEST(WineConsoleInput, KeysEndItAndLeaveTheirRelease) {
  // Characters, Ctrl+C as character 3, and extended keys: the press ends the
  // wait, the mode is put back, and the release is still unread, so records
  // are read one at a time.
  expect_each("ends", std::string(WAITING) + "; " + ENDED);
}

TEST(WineConsoleInput, KeysTypedAheadEndItAtOnce) {
  expect_cases("typeahead", {{"letter", ENDED}, {"Shift, then F1", ENDED}});
}

TEST(WineConsoleInput, RedirectedInputIsNeitherReadNorWaitedOn) {
  std::string waited = std::string(SKIPPED);
  expect_cases("stdin", {{"from a file", waited + "; stdin at byte 0"},
                         {"from a pipe", waited + "; 3 bytes unread in stdin"}});
}

TEST(WineConsoleInput, OutputIsOnTheConsoleBeforeTheWaitAndInFilesAfterIt) {
  std::string then = std::string("; then x: ") + ENDED;
  expect_cases(
      "stdout",
      {{"into a file",
        std::string(WAITING) + "; stdout \"\" while waiting" + then + "; stdout " + REPORT},
       {"into a pipe",
        std::string(WAITING) + "; 0 bytes in stdout while waiting" + then + "; stdout " + REPORT},
       {"to the console", std::string(WAITING) +
                              "; screen \"E' stato rilevato uno zero in: -0.599866\", cursor at "
                              "column 0 of row 1" +
                              then}});
}

TEST(WineConsoleInput, WithNoConsoleItEndsAtOnce) {
  expect_cases("detached",
               {{"no console", std::string("exit 0, mode 0x1b7, 0 left; stdout ") + REPORT}});
}

TEST(WineConsoleInput, OpensTheConsoleBeforeWritingItsLine) {
  // Run as a debuggee, the exe is stopped where it opens CONIN$: the screen
  // is still empty then.
  expect_cases("start", {{"CONIN$ opened before the line",
                          "CONIN$ opened with screen, cursor at column 0 of row 0; exit 0"}});
}

// The console control handler that the wait installs puts input mode 0 back
// to the mode from before, and leaves the event to the default handling,
// which ends the exe. Wine raises only CTRL_C_EVENT this way, and its default
// handling then exits with 0 (Windows gives STATUS_CONTROL_C_EXIT).
TEST(WineConsoleInput, ControlEventDuringTheWaitPutsTheModeBackFirst) {
  expect_cases("control", {{"control event during the wait",
                            std::string(WAITING) + "; exit 0, mode 0x1b7, 0 left"}});
}

}  // namespace
