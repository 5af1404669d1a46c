#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "std_output.h"

// A terminal is what has a terminal mode to read: isatty() itself, without
// the import. The key wait reads modes with tcgetattr() in any case.
bool standard_output_is_console() {
  struct termios mode;
  return tcgetattr(STDOUT_FILENO, &mode) == 0;
}

// A reader that went away turns the write into an EPIPE error, not a SIGPIPE.
// sigaction() rather than signal(), which the program would import for this alone.
void ignore_write_failures() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}
