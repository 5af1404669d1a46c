// Test support: a stand-in for a job-control shell, the leader of a session of
// its own whose controlling terminal is setup.terminal. It runs setup.command
// as its one job, in a process group of its own, hands the terminal to that
// group or takes it back on request, and reports the job's wait statuses,
// stops included. The test sends the job its signals itself, as a shell's kill
// would. A shell whose job did not start has a job of -1, and nothing is then
// asked of it or sent to it.
#ifndef ZERO_FINDER_JOB_SHELL_H_
#define ZERO_FINDER_JOB_SHELL_H_

#include <sys/types.h>

#include "child_process.h"

struct job_shell {
  pid_t shell = -1;
  pid_t job = -1;
  int requests = -1;
  int answers = -1;
};

// Starts the shell and its job, with the terminal in the job's hands or not.
job_shell start_job(const child_setup &setup, bool in_front);

// True while the job has not ended (a stopped job has not); its status is
// left for next_job_status.
bool job_still_running(const job_shell &shell);

// Hands the terminal to the job (true) or takes it back for the shell (false).
bool give_terminal_to_job(const job_shell &shell, bool to_job);

// The job's next wait status (a stop counts), or -1 when there is none within
// timeout_ms (the job is then killed).
int next_job_status(const job_shell &shell, int timeout_ms);

// Kills the job if it is still there, and ends the shell.
void end_job_shell(job_shell *shell);

#endif  // ZERO_FINDER_JOB_SHELL_H_
