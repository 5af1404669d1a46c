// The closing key wait, read from the console itself (the controlling
// terminal on POSIX, "CONIN$" on Windows) and never from standard input.
#ifndef ZERO_FINDER_CONSOLE_KEY_H_
#define ZERO_FINDER_CONSOLE_KEY_H_

// Opens the console input device, to be held until the process exits.
// Failure is silent: wait_for_key() then returns -1 at once.
void open_console();

// Waits, unechoed and unbuffered, for one key press at the console and returns
// its character sign-extended from 8 bits, 0 for an extended key, or -1 when
// the console cannot be used. The console's input mode is restored on return.
int wait_for_key();

#endif  // ZERO_FINDER_CONSOLE_KEY_H_
