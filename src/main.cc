// zero_finder: reports where 5x + 3 changes sign on the grid from -10 towards
// 10, then waits for a key at the console so that a window opened just for
// the program stays readable.
#include "console_key.h"
#include "std_output.h"
#include "zero_scan.h"

// Arguments and environment are accepted and ignored; the status is always 0.
int run_program(int argument_count, char **arguments, char **environment) {
  (void)argument_count;
  (void)arguments;
  (void)environment;
  open_console();  // first, so the wait has only its mode to set; no key is lost by the order
  setup_standard_output();
  scan_for_zeros();
  wait_for_key();
  return 0;
}

int main(int argc, char **argv, char **envp) { return run_program(argc, argv, envp); }
