// The Windows exe, run under Wine: with no console, and with a console that
// Wine makes of a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "read_text.h"
#include "terminal_fixture.h"
#include "wine_session.h"

namespace {

const char REPORT[] = "E' stato rilevato uno zero in: -0.599866 \r\n";
const int PATIENCE_MS = 60000;  // a cold Wine start takes seconds
const int QUIET_MS = 1000;

child_setup wine_setup() {
  child_setup setup;
  setup.command = {WINE_RUN, WINE_PREFIX, ZERO_FINDER_EXE};
  return setup;
}

// The length of the CSI sequence that starts at text[at] (ESC [, parameter
// bytes, intermediate bytes, a final byte), as Wine's console writes around
// what it shows; 0 when none starts there, or it is cut short.
size_t csi_length(const std::string &text, size_t at) {
  if (text.compare(at, 2, "\x1b[") != 0) return 0;
  size_t end = at + 2;
  while (end < text.size() && text[end] >= 0x30 && text[end] <= 0x3f) ++end;
  while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x2f) ++end;
  if (end >= text.size() || text[end] < 0x40 || text[end] > 0x7e) return 0;
  return end + 1 - at;
}

// What a person would read: the screen text without carriage returns and
// without the CSI sequences Wine's console writes around each character. It
// moves the cursor over a blank (CSI n C) rather than writing it, and a blank
// at the end of a line is not seen at all, so none is kept there.
std::string readable(const std::string &screen) {
  std::string text;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\r') continue;
    if (screen[i] == '\n') {
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    size_t length = csi_length(screen, i);
    if (length == 0) {
      text += screen[i];
      continue;
    }
    if (screen[i + length - 1] == 'C') text.append(std::max(1, atoi(&screen[i + 2])), ' ');
    i += length - 1;
  }
  return text;
}

TEST(WineWithoutAConsole, EndsAtOnceWithTheLineInTextMode) {
  const char *const outputs[] = {"pipe", "file"};
  for (const char *output : outputs) {
    SCOPED_TRACE(output);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    char path[] = "/tmp/zero_finder_exe_output_XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    bool to_pipe = std::string(output) == "pipe";
    int input = open("/dev/null", O_RDONLY);

    child_setup setup = wine_setup();
    setup.streams[0] = input;
    setup.streams[1] = to_pipe ? fds[1] : file;
    setup.streams[2] = file;  // anything Wine or the program says lands here too
    ASSERT_NO_FATAL_FAILURE(await_the_last_wine_session(WINE_PREFIX, PATIENCE_MS));
    pid_t pid = start_child(setup);
    close(input);
    close(fds[1]);
    ASSERT_GT(pid, 0) << "Wine could not be started";

    std::string piped = read_until(fds[0], "\n", PATIENCE_MS);
    EXPECT_TRUE(exited_with(wait_child(pid, PATIENCE_MS), 0));
    piped += read_available(fds[0], 0);
    EXPECT_EQ(to_pipe ? piped : file_text(path), REPORT);
    if (to_pipe) {
      EXPECT_EQ(file_text(path), "") << "something was written to stderr";
    }
    close(fds[0]);
    close(file);
    unlink(path);
  }
}

class WineAtATerminal : public TerminalFixture {
 protected:
  // Wine's console, a process of its own, puts the terminal's mode back as
  // it ends, which may be after the exe has ended.
  void SetUp() override {
    prepare(wine_setup().command, PATIENCE_MS);
    mode_return_ms_ = PATIENCE_MS;
  }

  void before_each_run() override { await_the_last_wine_session(WINE_PREFIX, PATIENCE_MS); }

  // Wine's console writes sequences of its own as the exe ends, such as
  // "\x1b[?25h", which shows the cursor: those are not an echo. Any other
  // byte is, and so is a sequence that is the key itself.
  std::string echo_in(const std::string &screen, const std::string &key) override {
    std::string echo;
    for (size_t i = 0; i < screen.size(); ++i) {
      size_t length = csi_length(screen, i);
      if (length == 0 || screen.compare(i, length, key) == 0) {
        echo += screen[i];
      } else {
        i += length - 1;
      }
    }
    return echo;
  }
};

TEST_F(WineAtATerminal, ShowsTheLineThenAnyKeyEndsTheWait) {
  // A character, Enter, Escape, an arrow, a function key, and Alt+x (which
  // Wine sends as an Alt press, to be skipped, then the x).
  const char *const keys[] = {"x", "\r", "\x1b", "\x1b[A", "\x1bOP", "\x1b[15~", "\x1bx"};
  for (const char *key : keys) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    ASSERT_NO_FATAL_FAILURE(start());
    std::string screen = read_until(pair_.master, "\n", PATIENCE_MS);
    // The line is complete on screen before any key is typed.
    ASSERT_EQ(readable(screen), "E' stato rilevato uno zero in: -0.599866\n");
    ASSERT_NO_FATAL_FAILURE(await_key_mode());
    // That the exe waits, rather than ending by itself, is the same for every
    // key: it is seen once.
    if (key == keys[0]) {
      EXPECT_TRUE(still_running(pid_, QUIET_MS));
    }
    ASSERT_NO_FATAL_FAILURE(key_ends_the_wait(key));
  }
}

TEST_F(WineAtATerminal, OutputIntoAFileIsWrittenAfterTheKey) {
  ASSERT_NO_FATAL_FAILURE(output_into_a_file_after_the_key(REPORT));
}

}  // namespace
