/*
 * Fits the system's signal bounds below SIGNAL_LIMIT; without real-time signals the range is 1 to
 * 0, so empty.
 */
#include "signal_range.h"

signal_numbers guarded_signal_numbers(int nsig, int rtmin, int rtmax) {
  signal_numbers numbers;
  numbers.end = nsig > 0 && nsig < SIGNAL_LIMIT ? nsig : SIGNAL_LIMIT;
  numbers.first_realtime = rtmin > 0 ? rtmin : 1;
  numbers.last_realtime = rtmin > 0 ? (rtmax < SIGNAL_LIMIT ? rtmax : SIGNAL_LIMIT - 1) : 0;
  // With 32, 65 and 126, end rises from 32 to 127.
  if (numbers.first_realtime <= numbers.last_realtime && numbers.end <= numbers.last_realtime) {
    numbers.end = numbers.last_realtime + 1;
  }
  return numbers;
}
