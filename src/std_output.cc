/*
 * Picks the buffering of stdout by where it leads.
 */
#include "std_output.h"

#include <stdio.h>

void setup_standard_output() {
  // Static, because stdout goes on using it after the return.
  static char buffer[OUTPUT_BUFFER_SIZE];
  ignore_write_failures();
  if (standard_output_is_console()) {
    setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  }
}
