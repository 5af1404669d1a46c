/* The yardstick for the program's start-up cost: the same scan and report in
   plain C, with nothing around them. */
#include <stdio.h>

int main(void) {
  int previous = -1;
  float x;
  for (x = -10.0f; x < 10.0f; x = (float)((double)x + 0.01)) {
    float y = 5.0f * x + 3.0f;
    int current = y > 0.0f;
    if (previous != -1 && previous != current) printf("E' stato rilevato uno zero in: %f \n", x);
    previous = current;
  }
  return 0;
}
