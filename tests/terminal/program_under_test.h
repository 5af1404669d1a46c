// The program that the terminal tests run, and what its leg allows them:
// the command that starts it, the emulator it may run under, and the
// real-time signals of its C library.
#ifndef ZERO_FINDER_PROGRAM_UNDER_TEST_H_
#define ZERO_FINDER_PROGRAM_UNDER_TEST_H_

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "read_text.h"

// The command that starts the program under test: the build's own program,
// or ZERO_FINDER_PROGRAM when set (another build of it), run directly or
// under ZERO_FINDER_EMULATOR when that is set (a user-mode emulator).
inline std::vector<std::string> program_command() {
  std::vector<std::string> command;
  const char *emulator = getenv("ZERO_FINDER_EMULATOR");
  const char *program = getenv("ZERO_FINDER_PROGRAM");
  if (emulator != nullptr && *emulator != '\0') command.push_back(emulator);
  command.push_back(program != nullptr && *program != '\0' ? program : ZERO_FINDER_PATH);
  return command;
}

// Why a user-mode emulator cannot carry this signal from the test to the
// program, or nullptr when it can (or no emulator runs the program).
// qemu-user keeps the host's two lowest real-time signals for itself and gives
// the program host signal N + 2 as its N, so a SIGRTMIN sent to the emulator
// ends the emulator by the default action, without reaching the program.
inline const char *emulator_withholds(int signal_number) {
  const char *emulator = getenv("ZERO_FINDER_EMULATOR");
  if (emulator == nullptr || *emulator == '\0') return nullptr;
#ifdef SIGRTMIN
  if (signal_number == SIGRTMIN) {
    return "qemu-user keeps the host's SIGRTMIN and SIGRTMIN+1 for itself, "
           "and the program's own SIGRTMIN is the host's SIGRTMIN+2";
  }
#else
  (void)signal_number;
#endif
  return nullptr;
}

// True when an emulator runs the program.
inline bool under_an_emulator() {
  const char *emulator = getenv("ZERO_FINDER_EMULATOR");
  return emulator != nullptr && *emulator != '\0';
}

// True when the program runs under tests/terminal/under-memcheck.
inline bool under_memcheck() {
  const char *emulator = getenv("ZERO_FINDER_EMULATOR");
  if (emulator == nullptr) return false;
  const char *name = strrchr(emulator, '/');
  return strcmp(name != nullptr ? name + 1 : emulator, "under-memcheck") == 0;
}

// The folder where memcheck writes its reports, one file per process, when
// the tests have made one.
inline std::string &memcheck_logs() {
  static std::string folder;
  return folder;
}

// Memcheck's first error for the process pid, which ran the program under
// it, from the first line of its report to the blank line that ends the
// error; empty when it reported none.
inline std::string memcheck_first_error(pid_t pid) {
  if (memcheck_logs().empty() || pid <= 0) return "";
  std::string report = file_text(memcheck_logs() + "/memcheck." + std::to_string(pid) + ".log");
  std::string blank = "==" + std::to_string(pid) + "== \n";
  size_t end = report.find(blank);
  if (end != std::string::npos) report.resize(end);
  return report.empty() ? "" : "\nmemcheck's first error:\n" + report;
}

// The first and last real-time signal of the program's own C library, which
// may keep more of the low ones for itself than the tests' own does (musl's
// SIGRTMIN is 35, glibc's 34): ZERO_FINDER_PROGRAM_REALTIME, "FIRST LAST", when
// the program is built against another C library, else the tests' own.
// Where the system has none (macOS), 0 and -1, and no row is run for them.
inline bool program_realtime_signals(int *first, int *last) {
#ifdef SIGRTMIN
  *first = SIGRTMIN;
  *last = SIGRTMAX;
#else
  *first = 0;
  *last = -1;
#endif
  const char *range = getenv("ZERO_FINDER_PROGRAM_REALTIME");
  return range == nullptr || *range == '\0' || sscanf(range, "%d %d", first, last) == 2;
}

#endif  // ZERO_FINDER_PROGRAM_UNDER_TEST_H_
