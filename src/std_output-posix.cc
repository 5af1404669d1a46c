#include <signal.h>
#include <unistd.h>

#include "std_output.h"

bool standard_output_is_console() { return isatty(STDOUT_FILENO) == 1; }

// A reader that went away turns the write into an EPIPE error, not a SIGPIPE.
void ignore_write_failures() { signal(SIGPIPE, SIG_IGN); }
