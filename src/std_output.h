// Standard output as the report expects it: unbuffered on a console, so each
// line is on screen before the key wait; fully buffered (512 bytes) into a
// file or pipe, written out at exit. Write failures never end the program.
#ifndef ZERO_FINDER_STD_OUTPUT_H_
#define ZERO_FINDER_STD_OUTPUT_H_

const int OUTPUT_BUFFER_SIZE = 512;

// Sets the buffering of stdout; call once, before anything is written.
void setup_standard_output();

// True when standard output is the console (platform half).
bool standard_output_is_console();

// Makes failed writes plain failures rather than a fatal event (platform half).
void ignore_write_failures();

#endif  // ZERO_FINDER_STD_OUTPUT_H_
