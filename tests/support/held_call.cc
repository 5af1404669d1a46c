/*
 * Builds a strace command line that delays the exit of one system call, and reads the trace strace
 * writes to learn how far the program got. The trace file joins the two halves: each reader loads
 * it afresh, so it can be read while the program still runs. Numbers count from 1 with 0 for none,
 * so a number found in one run's trace can serve as held in another.
 */
#include "held_call.h"

#include <stdlib.h>
#include <unistd.h>

#include "patience.h"
#include "read_text.h"

namespace {

// strace where PATH finds it, or "".
std::string strace_path() {
  const char *path = getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = folders.find(':', start);
    // An empty entry in PATH means the current directory: "/a::/b" tries "/a", "." and "/b" in
    // turn.
    std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
    std::string candidate = (folder.empty() ? "." : folder) + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

// strace's mark on a call whose exit it holds.
const char HELD_MARK[] = "(DELAYED)";

}  // namespace

std::string why_calls_cannot_be_held() {
  return strace_path().empty() ? "strace, which holds a call of the program, is not installed" : "";
}

std::vector<std::string> traced_command(const std::vector<std::string> &command,
                                        const std::string &trace_path, int held, int hold_ms,
                                        const std::string &syscall) {
  std::string traced_calls = syscall == "ioctl" ? "trace=ioctl" : "trace=ioctl," + syscall;
  std::vector<std::string> traced = {strace_path(), "-D", "-o", trace_path, "-e", traced_calls};
  // LeakSanitizer cannot run under ptrace, and fails a sanitized program's
  // exit there: leaks are left to the runs without strace.
  const char *asan = getenv("ASAN_OPTIONS");
  // Options already set are kept, with detect_leaks=0 put last so that it overrides an earlier
  // setting of the same flag.
  std::string options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
  traced.push_back("-E");
  traced.push_back("ASAN_OPTIONS=" + options + "detect_leaks=0");
  if (held > 0) {
    traced.push_back("-e");
    // strace takes the delay in microseconds: a hold_ms of 300 gives delay_exit=300000.
    traced.push_back("inject=" + syscall + ":delay_exit=" + std::to_string(hold_ms * 1000L) +
                     ":when=" + std::to_string(held));
  }
  traced.insert(traced.end(), command.begin(), command.end());
  return traced;
}

std::vector<std::string> traced_calls(const std::string &trace_path) {
  std::vector<std::string> calls;
  for (const std::string &line : lines_of(file_text(trace_path))) {
    if (line.find("ioctl(") != std::string::npos) calls.push_back(line);
  }
  return calls;
}

int call_number(const std::vector<std::string> &calls, const std::string &text, int from,
                bool last) {
  int found = 0;
  // A from of 3 starts at index 2; 0 or less starts at the first call.
  for (size_t i = from > 0 ? from - 1 : 0; i < calls.size(); ++i) {
    if (calls[i].find(text) == std::string::npos) continue;
    found = static_cast<int>(i) + 1;
    if (!last) break;
  }
  return found;
}

int call_number_after(const std::string &trace_path, const std::string &syscall,
                      const std::string &mark) {
  std::string call = syscall + "(";
  int number = 0;
  bool marked = false;
  for (const std::string &line : lines_of(file_text(trace_path))) {
    // Matching only at the start of the line keeps the name inside another call's arguments from
    // being counted.
    if (line.compare(0, call.size(), call) == 0) {
      ++number;
      if (marked) return number;
    } else if (line.find(mark) != std::string::npos) {
      marked = true;
    }
  }
  return 0;
}

bool wait_for_hold(const std::string &trace_path, int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  // A trace file not yet created reads as empty, so the wait simply goes on.
  while (file_text(trace_path).find(HELD_MARK) == std::string::npos) {
    if (now_ms() >= deadline) return false;
    sleep_ms(2);
  }
  return true;
}
