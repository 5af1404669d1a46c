/*
 * Opens and closes a pseudo-terminal pair, and inspects its state from the test's side through
 * termios calls on a descriptor. Waiting for key mode polls the local flags until canonical mode
 * is off, while reading the pending input switches the mode for a moment and puts it back.
 * Comparing two modes touches no terminal: it runs each flag word through a table of named bits,
 * then compares control characters and speeds, and joins what differs into one text. Bits and
 * characters without a name are compared too, so an empty text means that nothing compared
 * differs.
 */
#include "pseudo_terminal.h"

#ifdef __APPLE__
#include <util.h>  // openpty, which macOS declares here
#else
#include <pty.h>
#endif
#include <string.h>
#include <unistd.h>

#include <string>

#include "patience.h"

namespace {

// Linux's flags that other systems lack (macOS, whose speeds are not in
// c_cflag): no bit there, and so never a difference.
#ifndef IUCLC
const tcflag_t IUCLC = 0;
#endif
#ifndef OLCUC
const tcflag_t OLCUC = 0;
#endif
#ifndef CBAUD
const tcflag_t CBAUD = 0;
#endif

// The bit may be a mask of several bits, such as CSIZE; flag_differences() tells the two kinds
// apart by the mask itself.
struct named_bit {
  tcflag_t bit;
  const char *name;
};

const named_bit INPUT_FLAGS[] = {
    {IGNBRK, "IGNBRK"}, {BRKINT, "BRKINT"},   {IGNPAR, "IGNPAR"}, {PARMRK, "PARMRK"},
    {INPCK, "INPCK"},   {ISTRIP, "ISTRIP"},   {INLCR, "INLCR"},   {IGNCR, "IGNCR"},
    {ICRNL, "ICRNL"},   {IUCLC, "IUCLC"},     {IXON, "IXON"},     {IXANY, "IXANY"},
    {IXOFF, "IXOFF"},   {IMAXBEL, "IMAXBEL"}, {IUTF8, "IUTF8"},
};
// On Linux CRDLY and TABDLY are two-bit fields and are told by value, while NLDLY is a single bit
// and is told as on or off.
const named_bit OUTPUT_FLAGS[] = {
    {OPOST, "OPOST"},   {OLCUC, "OLCUC"}, {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"}, {ONOCR, "ONOCR"},
    {ONLRET, "ONLRET"}, {OFILL, "OFILL"}, {OFDEL, "OFDEL"}, {NLDLY, "NLDLY"}, {CRDLY, "CRDLY"},
    {TABDLY, "TABDLY"}, {BSDLY, "BSDLY"}, {VTDLY, "VTDLY"}, {FFDLY, "FFDLY"},
};
const named_bit CONTROL_FLAGS[] = {
    {CSIZE, "CSIZE"},   {CSTOPB, "CSTOPB"},   {CREAD, "CREAD"},
    {PARENB, "PARENB"}, {PARODD, "PARODD"},   {HUPCL, "HUPCL"},
    {CLOCAL, "CLOCAL"}, {CRTSCTS, "CRTSCTS"}, {CBAUD, "CBAUD"},
};
const named_bit LOCAL_FLAGS[] = {
    {ISIG, "ISIG"},       {ICANON, "ICANON"},   {ECHO, "ECHO"},       {ECHOE, "ECHOE"},
    {ECHOK, "ECHOK"},     {ECHONL, "ECHONL"},   {NOFLSH, "NOFLSH"},   {TOSTOP, "TOSTOP"},
    {ECHOCTL, "ECHOCTL"}, {ECHOPRT, "ECHOPRT"}, {ECHOKE, "ECHOKE"},   {FLUSHO, "FLUSHO"},
    {PENDIN, "PENDIN"},   {IEXTEN, "IEXTEN"},   {EXTPROC, "EXTPROC"},
};

const struct {
  int index;
  const char *name;
} CONTROL_CHARACTERS[] = {
    {VINTR, "VINTR"},       {VQUIT, "VQUIT"},     {VERASE, "VERASE"}, {VKILL, "VKILL"},
    {VEOF, "VEOF"},         {VTIME, "VTIME"},     {VMIN, "VMIN"},     {VSTART, "VSTART"},
    {VSTOP, "VSTOP"},       {VSUSP, "VSUSP"},     {VEOL, "VEOL"},     {VREPRINT, "VREPRINT"},
    {VDISCARD, "VDISCARD"}, {VWERASE, "VWERASE"}, {VLNEXT, "VLNEXT"}, {VEOL2, "VEOL2"},
};

void note(std::string *text, const std::string &what) {
  if (!text->empty()) *text += "; ";
  *text += what;
}

// One flag word: a one-bit flag as on or off, a field of several bits by value.
template <size_t N>
void flag_differences(std::string *text, const char *word, tcflag_t expected, tcflag_t found,
                      const named_bit (&names)[N]) {
  // Gathers the bits the table covers, so that the check after the loop sees just the rest.
  tcflag_t named = 0;
  for (const named_bit &flag : names) {
    named |= flag.bit;
    tcflag_t want = expected & flag.bit, got = found & flag.bit;
    if (want == got) continue;
    // Clearing the lowest set bit leaves zero for a single bit. Linux's CSIZE is 48: 48 & 47 is
    // 32, so it is a field, and CS8 against CS7 reads "CSIZE: expected 48, found 32".
    bool one_bit = (flag.bit & (flag.bit - 1)) == 0;
    if (one_bit) {
      note(text, std::string(flag.name) + ": expected " + (want ? "on" : "off") + ", found " +
                     (got ? "on" : "off"));
    } else {
      note(text, std::string(flag.name) + ": expected " + std::to_string(want) + ", found " +
                     std::to_string(got));
    }
  }
  if ((expected & ~named) != (found & ~named)) {
    note(text, std::string(word) + " (other bits): expected " + std::to_string(expected & ~named) +
                   ", found " + std::to_string(found & ~named));
  }
}

}  // namespace

terminal_pair open_terminal() {
  terminal_pair pair;
  if (openpty(&pair.master, &pair.slave, nullptr, nullptr, nullptr) != 0) {
    // Plain assignments leave errno as openpty() set it, for the caller to report.
    pair.master = pair.slave = -1;
  }
  return pair;
}

// Resetting both ends to -1 makes a second call harmless, and a pair that never opened is
// accepted.
void close_terminal(terminal_pair *pair) {
  if (pair->master >= 0) close(pair->master);
  if (pair->slave >= 0) close(pair->slave);
  pair->master = pair->slave = -1;
}

// The mode is read before the clock is checked, so a timeout of 0 still makes one probe;
// TerminalFixture::await_key_mode() relies on that. A failed tcgetattr() counts as not yet and is
// retried until the deadline.
bool wait_for_key_mode(int terminal, int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    struct termios mode;
    if (tcgetattr(terminal, &mode) == 0 && !(mode.c_lflag & ICANON)) return true;
    if (now_ms() >= deadline) return false;
    sleep_ms(2);
  }
}

// Takes the bytes out of the queue, so a second call does not return them again. Canonical mode
// has to be off because it would hold back a line not yet ended, such as a typed "yz".
std::string pending_input(int terminal) {
  struct termios saved, raw;
  tcgetattr(terminal, &saved);
  raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  // With VMIN and VTIME both 0, read() returns 0 at once on an empty queue, which ends the loop.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // TCSANOW keeps the queued input; TCSAFLUSH would discard the very bytes to be read.
  tcsetattr(terminal, TCSANOW, &raw);
  std::string text;
  char chunk[256];
  ssize_t got;
  while ((got = read(terminal, chunk, sizeof chunk)) > 0) text.append(chunk, got);
  tcsetattr(terminal, TCSANOW, &saved);
  return text;
}

std::string mode_difference(const struct termios &expected, const struct termios &found) {
  std::string text;
  flag_differences(&text, "c_iflag", expected.c_iflag, found.c_iflag, INPUT_FLAGS);
  flag_differences(&text, "c_oflag", expected.c_oflag, found.c_oflag, OUTPUT_FLAGS);
  flag_differences(&text, "c_cflag", expected.c_cflag, found.c_cflag, CONTROL_FLAGS);
  flag_differences(&text, "c_lflag", expected.c_lflag, found.c_lflag, LOCAL_FLAGS);
  // Marks the slots compared by name, so that the second loop reports just the others, by index.
  bool named[NCCS] = {};
  for (const auto &character : CONTROL_CHARACTERS) {
    named[character.index] = true;
    int want = expected.c_cc[character.index], got = found.c_cc[character.index];
    if (want != got) {
      note(&text, std::string(character.name) + ": expected " + std::to_string(want) + ", found " +
                      std::to_string(got));
    }
  }
  for (int index = 0; index < NCCS; ++index) {
    if (!named[index] && expected.c_cc[index] != found.c_cc[index]) {
      note(&text, "c_cc[" + std::to_string(index) + "]: expected " +
                      std::to_string(expected.c_cc[index]) + ", found " +
                      std::to_string(found.c_cc[index]));
    }
  }
  // Compared through the accessors because CBAUD may be 0 here; where it is not, one speed change
  // can show up both there and here. The numbers are speed_t values, not necessarily baud rates.
  if (cfgetispeed(&expected) != cfgetispeed(&found) ||
      cfgetospeed(&expected) != cfgetospeed(&found)) {
    note(&text, "speed: expected " + std::to_string(cfgetispeed(&expected)) + "/" +
                    std::to_string(cfgetospeed(&expected)) + ", found " +
                    std::to_string(cfgetispeed(&found)) + "/" +
                    std::to_string(cfgetospeed(&found)));
  }
  return text;
}
