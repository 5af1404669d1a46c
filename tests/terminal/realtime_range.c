/* Prints the first and last real-time signal of the C library this is built
   against, "FIRST LAST", for the terminal tests run against a program built
   with that library (ZERO_FINDER_PROGRAM_REALTIME). */
#include <signal.h>
#include <stdio.h>

int main(void) {
  printf("%d %d\n", SIGRTMIN, SIGRTMAX);
  return 0;
}
