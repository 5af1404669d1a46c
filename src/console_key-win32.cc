#include <windows.h>

#include "console_key.h"
#include "key_record.h"

static_assert(KEY_RIGHT_ALT == RIGHT_ALT_PRESSED && KEY_LEFT_ALT == LEFT_ALT_PRESSED &&
                  KEY_RIGHT_CTRL == RIGHT_CTRL_PRESSED && KEY_LEFT_CTRL == LEFT_CTRL_PRESSED &&
                  KEY_SHIFT == SHIFT_PRESSED,
              "modifier bits match the console's");

namespace {

HANDLE console_input = INVALID_HANDLE_VALUE;

// The console's input mode from before the wait, put back at its end.
DWORD saved_mode = 0;

// The second part of the last two-part code, for the next wait.
int pending_code = NO_PENDING_CODE;

key_record record_from_input(const INPUT_RECORD &input) {
  key_record record = {};
  record.key_event = input.EventType == KEY_EVENT;
  if (record.key_event) {
    const KEY_EVENT_RECORD &key = input.Event.KeyEvent;
    record.key_down = key.bKeyDown != FALSE;
    record.virtual_key = key.wVirtualKeyCode;
    record.character = static_cast<unsigned char>(key.uChar.AsciiChar);
    record.modifiers = key.dwControlKeyState;
  }
  return record;
}

// Reads records until one ends the wait; -1 when a read fails.
int read_key() {
  for (;;) {
    INPUT_RECORD input;
    DWORD got = 0;
    if (!ReadConsoleInputA(console_input, &input, 1, &got) || got != 1) return -1;
    int result;
    if (decode_key_record(record_from_input(input), &result, &pending_code)) return result;
  }
}

// Installed for the wait only. A console control event during the wait
// (Ctrl+Break, which mode 0 still delivers as a signal, or the console
// closing) puts the saved mode back, then leaves the event to the next
// handler, the default one, which ends the process as it would have:
// Windows' with STATUS_CONTROL_C_EXIT, Wine's with status 0.
BOOL WINAPI restore_mode_on_control(DWORD event) {
  (void)event;
  SetConsoleMode(console_input, saved_mode);
  return FALSE;
}

}  // namespace

// Opened as the program starts and held to its end, so that the wait has
// only the mode to set. The order loses no key either way: the console keeps
// its input records whether or not CONIN$ is open, and the wait reads those
// typed before it, even before the program started.
void open_console() {
  console_input =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
}

int wait_for_key() {
  if (pending_code != NO_PENDING_CODE) return take_pending_code(&pending_code);
  if (console_input == INVALID_HANDLE_VALUE) return -1;
  if (!GetConsoleMode(console_input, &saved_mode)) return -1;
  SetConsoleCtrlHandler(restore_mode_on_control, TRUE);
  if (!SetConsoleMode(console_input, 0)) {
    SetConsoleCtrlHandler(restore_mode_on_control, FALSE);
    return -1;
  }
  int key = read_key();
  if (!SetConsoleMode(console_input, saved_mode)) key = -1;
  SetConsoleCtrlHandler(restore_mode_on_control, FALSE);
  return key;
}
