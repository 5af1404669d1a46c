// Test support: a pseudo-terminal for a child to have as its controlling
// terminal, and what a test reads of the terminal's state from the outside.
#ifndef ZERO_FINDER_PSEUDO_TERMINAL_H_
#define ZERO_FINDER_PSEUDO_TERMINAL_H_

#include <termios.h>

#include <string>

// The master end the test types into and reads from, and the slave end the
// child gets; -1 for both when none could be opened, with errno saying why.
struct terminal_pair {
  int master = -1;
  int slave = -1;
};

terminal_pair open_terminal();
void close_terminal(terminal_pair *pair);

// True once the terminal has left canonical mode, that is, once the program
// is in its key wait; false after timeout_ms.
bool wait_for_key_mode(int terminal, int timeout_ms);

// The bytes waiting in the terminal's input queue, read without blocking.
std::string pending_input(int terminal);

// What differs between two modes, flag by flag and control character by
// control character, expected against found ("ICRNL: expected on, found
// off; VINTR: expected 3, found 24"); empty when they are the same.
std::string mode_difference(const struct termios &expected, const struct termios &found);

#endif  // ZERO_FINDER_PSEUDO_TERMINAL_H_
