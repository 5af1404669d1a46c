// The terminal's mode around the key wait at a POSIX terminal. The mode in
// force is saved and key mode put on. A signal that ends or stops the process
// during the wait puts the saved mode back first, while the process holds the
// terminal, or wherever it put key mode on from the background itself, and
// over key mode as it set it whoever holds the terminal, unless a set from
// the background would stop the process; a continue takes the mode in force
// as the one to save and puts key mode on again, built from a mode read since
// the last stop. From a stop until key mode is on again, no mode goes back
// over another: the mode in force stays, unless it is still key mode as the
// process set it. The signal handlers are async-signal-safe.
#ifndef ZERO_FINDER_TERMINAL_MODE_H_
#define ZERO_FINDER_TERMINAL_MODE_H_

// Guards the terminal open as fd (the controlling terminal) against signals
// and, once this process holds it, saves its mode and puts key mode on: no
// line input, no echo, no signal or flow-control keys, one byte at a time,
// line ends translated as the user's own mode does.
// Started in the background, the process stops until a shell hands it the
// terminal, unless its parent ignores SIGTTOU. False, with nothing left
// changed, when the terminal cannot be used.
bool key_mode_on(int fd);

// True when the terminal has input (or an error or hang-up) for read() within
// timeout_ms, -1 for no limit. A stop and continue on the way puts key mode on
// again and the wait goes on. False when the time is up or on an error.
bool terminal_input_ready(int timeout_ms);

// Puts the saved mode back and removes the guards. False when the mode could
// not be restored, when another process group has taken the terminal back
// from this process by now and changed its mode (that mode is then left to
// it) or the set would stop the process there, or when a stop since key mode
// was last set has left another mode in force (it stays).
bool key_mode_off();

#endif  // ZERO_FINDER_TERMINAL_MODE_H_
