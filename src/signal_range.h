// The signal numbers that the terminal guard handles, worked out from the
// system's own: NSIG bounds the numbered signals, and the real-time signals
// run from SIGRTMIN to SIGRTMAX, which may lie past NSIG (FreeBSD numbers
// them 65 to 126 with an NSIG of 32). Every number given out is below
// SIGNAL_LIMIT, so that it indexes the guard's arrays.
#ifndef ZERO_FINDER_SIGNAL_RANGE_H_
#define ZERO_FINDER_SIGNAL_RANGE_H_

// The size of the guard's arrays indexed by signal number: room for the 128
// signals that Linux and the BSDs may number.
const int SIGNAL_LIMIT = 129;

struct signal_numbers {
  // The real-time signals to guard; none when first_realtime > last_realtime.
  int first_realtime;
  int last_realtime;
  // One past the highest signal that may be guarded, at most SIGNAL_LIMIT.
  int end;
};

// nsig: the system's NSIG, one past its numbered signals, or 0 where it has
// none (then every number below SIGNAL_LIMIT may be one). rtmin and rtmax:
// SIGRTMIN and SIGRTMAX, or 0 and 0 on a system without real-time signals.
signal_numbers guarded_signal_numbers(int nsig, int rtmin, int rtmax);

#endif  // ZERO_FINDER_SIGNAL_RANGE_H_
