// The Windows exe, run under Wine: with no console, and with a console that
// Wine makes of a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "read_text.h"
#include "terminal_fixture.h"

namespace {

const char REPORT[] = "E' stato rilevato uno zero in: -0.599866 \r\n";
const int PATIENCE_MS = 60000;  // a cold Wine start takes seconds
const int QUIET_MS = 1000;

child_setup wine_setup() {
  child_setup setup;
  setup.command = {WINE_RUN, WINE_PREFIX, ZERO_FINDER_EXE};
  return setup;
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
    if (screen[i] != '\x1b' || i + 1 >= screen.size() || screen[i + 1] != '[') {
      text += screen[i];
      continue;
    }
    int count = 0;
    for (i += 2; i < screen.size() && screen[i] >= '0' && screen[i] <= '9'; ++i) {
      count = 10 * count + (screen[i] - '0');
    }
    while (i < screen.size() && !(screen[i] >= 0x40 && screen[i] <= 0x7e)) ++i;
    if (i < screen.size() && screen[i] == 'C') text.append(count == 0 ? 1 : count, ' ');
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
