#include "signal_range.h"

#include <gtest/gtest.h>

namespace {

struct signal_range_case {
  const char *system;
  int nsig, rtmin, rtmax;
  int first_realtime, last_realtime, end;
};

// The numbers of the systems that the program is built for, as their headers
// give them (glibc's and musl's SIGRTMIN and SIGRTMAX are calls; these are
// what they return), and a few that must still stay within the arrays.
const signal_range_case CASES[] = {
    {"FreeBSD: real-time signals past NSIG", 32, 65, 126, 65, 126, 127},
    {"Linux, glibc", 65, 34, 64, 34, 64, 65},
    {"Linux, musl", 65, 35, 64, 35, 64, 65},
    {"macOS: no real-time signals", 32, 0, 0, 1, 0, 32},
    {"OpenBSD: no real-time signals", 33, 0, 0, 1, 0, 33},
    {"no NSIG", 0, 34, 64, 34, 64, SIGNAL_LIMIT},
    {"no NSIG, no real-time signals", 0, 0, 0, 1, 0, SIGNAL_LIMIT},
    {"real-time signals past the arrays", 32, 65, 300, 65, SIGNAL_LIMIT - 1, SIGNAL_LIMIT},
    {"real-time signals all past the arrays", 32, 200, 210, 1, 0, 32},
    {"NSIG past the arrays", 500, 34, 64, 34, 64, SIGNAL_LIMIT},
    {"an empty real-time range", 65, 40, 39, 1, 0, 65},
    // The edges: the last real-time signal at the arrays' last index and at
    // their size, and NSIG equal to SIGRTMAX, where SIGRTMAX itself is past
    // the numbered signals and still guarded.
    {"SIGRTMAX the arrays' last index", 32, 65, SIGNAL_LIMIT - 1, 65, SIGNAL_LIMIT - 1,
     SIGNAL_LIMIT},
    {"SIGRTMAX the arrays' size", 32, 65, SIGNAL_LIMIT, 65, SIGNAL_LIMIT - 1, SIGNAL_LIMIT},
    {"NSIG equal to SIGRTMAX", 64, 34, 64, 34, 64, 65},
};

TEST(SignalRange, GuardsEveryRealTimeSignalWithinTheArrays) {
  for (const signal_range_case &c : CASES) {
    signal_numbers found = guarded_signal_numbers(c.nsig, c.rtmin, c.rtmax);
    SCOPED_TRACE(c.system);
    bool none_expected = c.first_realtime > c.last_realtime;
    if (none_expected) {
      EXPECT_GT(found.first_realtime, found.last_realtime) << "expected no real-time signals";
    } else {
      EXPECT_EQ(c.first_realtime, found.first_realtime);
      EXPECT_EQ(c.last_realtime, found.last_realtime);
    }
    EXPECT_EQ(c.end, found.end);
    EXPECT_LE(found.end, SIGNAL_LIMIT);
    if (found.first_realtime <= found.last_realtime) {
      EXPECT_GE(found.first_realtime, 1);
      EXPECT_LT(found.last_realtime, found.end);
    }
  }
}

}  // namespace
