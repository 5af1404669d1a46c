// Test driver: runs zero_finder.exe on this program's own console, as a user
// who double-clicked it would, and feeds that console input records the way a
// keyboard and mouse would. It prints one line per case,
//   GROUP NAME: WHAT WAS SEEN
// for the tests to judge, and "done" at the end.
//   console_driver ZERO_FINDER_EXE [GROUP]
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// A mode of the driver's own, unlike the console's default, so that a mode
// put back is told apart from one reset.
const DWORD DRIVER_MODE = 0x1B7;
// Patiences for what must happen, and a quiet time for what must not.
const DWORD START_MS = 30000;  // for the exe to reach its wait
const DWORD TAKE_MS = 10000;   // for the exe to read the records given
const DWORD END_MS = 10000;    // for the exe to end once its key is there
const DWORD QUIET_MS = 300;    // for a skipped record to show it ends nothing
const char KEY_NAME[] = "x";   // the key that ends a wait left running

// Set once a patience has run out. The group stops after that case: with an
// exe that does not answer, each case after it would only wait as long.
bool gave_up = false;

HANDLE console_input = INVALID_HANDLE_VALUE;
HANDLE console_output = INVALID_HANDLE_VALUE;
std::string exe_command;

using records = std::vector<INPUT_RECORD>;

// A Ctrl+C record written while the console still processes input makes the
// console raise CTRL_C_EVENT in every process on it. The driver outlives it
// with a routine of its own; a null routine, ignoring it, would be inherited.
BOOL WINAPI keep_running(DWORD) { return TRUE; }

std::string format(const char *pattern, unsigned long value) {
  char text[128];
  snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string hex(DWORD value) { return format("0x%lx", value); }

std::string quoted(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += format("\\x%02lx", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

INPUT_RECORD key(WORD virtual_key, char character, DWORD state, bool down) {
  INPUT_RECORD input = {};
  input.EventType = KEY_EVENT;
  KEY_EVENT_RECORD &event = input.Event.KeyEvent;
  event.bKeyDown = down;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtual_key;
  event.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(virtual_key, MAPVK_VK_TO_VSC));
  event.uChar.AsciiChar = character;
  event.dwControlKeyState = state;
  return input;
}

// A key pressed and let go with the same modifiers held.
records stroke(WORD virtual_key, char character, DWORD state) {
  return {key(virtual_key, character, state, true), key(virtual_key, character, state, false)};
}

// A modifier key alone: its own bit is set while it is down.
records modifier_alone(WORD virtual_key, DWORD bit) {
  return {key(virtual_key, 0, bit, true), key(virtual_key, 0, 0, false)};
}

records release(WORD virtual_key, char character) {
  return {key(virtual_key, character, 0, false)};
}

records mouse_click() {
  INPUT_RECORD input = {};
  input.EventType = MOUSE_EVENT;
  input.Event.MouseEvent.dwMousePosition = {5, 2};
  input.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  INPUT_RECORD up = input;
  up.Event.MouseEvent.dwButtonState = 0;
  return {input, up};
}

records focus() {
  INPUT_RECORD input = {};
  input.EventType = FOCUS_EVENT;
  input.Event.FocusEvent.bSetFocus = TRUE;
  return {input};
}

records menu() {
  INPUT_RECORD input = {};
  input.EventType = MENU_EVENT;
  input.Event.MenuEvent.dwCommandId = 0x100;
  return {input};
}

records buffer_size() {
  INPUT_RECORD input = {};
  input.EventType = WINDOW_BUFFER_SIZE_EVENT;
  input.Event.WindowBufferSizeEvent.dwSize = {80, 25};
  return {input};
}

struct key_case {
  const char *name;
  records input;
};

const DWORD CTRL = LEFT_CTRL_PRESSED;
const DWORD ALT = LEFT_ALT_PRESSED;
const DWORD SHIFT = SHIFT_PRESSED;

// Records the wait reads and skips.
std::vector<key_case> skipped_cases() {
  return {
      {"Shift alone", modifier_alone(VK_SHIFT, SHIFT)},
      {"Ctrl alone", modifier_alone(VK_CONTROL, CTRL)},
      {"Alt alone", modifier_alone(VK_MENU, ALT)},
      {"right Ctrl alone", modifier_alone(VK_CONTROL, RIGHT_CTRL_PRESSED | ENHANCED_KEY)},
      {"right Alt alone", modifier_alone(VK_MENU, RIGHT_ALT_PRESSED | ENHANCED_KEY)},
      {"Caps Lock", stroke(VK_CAPITAL, 0, CAPSLOCK_ON)},
      {"Num Lock", stroke(VK_NUMLOCK, 0, NUMLOCK_ON | ENHANCED_KEY)},
      {"Scroll Lock", stroke(VK_SCROLL, 0, SCROLLLOCK_ON)},
      {"Pause", stroke(VK_PAUSE, 0, 0)},
      {"left Windows key", stroke(VK_LWIN, 0, ENHANCED_KEY)},
      {"right Windows key", stroke(VK_RWIN, 0, ENHANCED_KEY)},
      {"menu key", stroke(VK_APPS, 0, ENHANCED_KEY)},
      {"release of a letter", release('A', 'a')},
      {"release of Enter", release(VK_RETURN, '\r')},
      {"release of F1", release(VK_F1, 0)},
      {"mouse click", mouse_click()},
      {"focus", focus()},
      {"menu", menu()},
      {"window buffer size", buffer_size()},
      {"keypad 5, Num Lock off", stroke(VK_CLEAR, 0, 0)},
      {"Shift+keypad 5, Num Lock off", stroke(VK_CLEAR, 0, SHIFT)},
      {"Alt+keypad 1", stroke(VK_NUMPAD1, 0, ALT | NUMLOCK_ON)},
      {"Ctrl+1", stroke('1', 0, CTRL)},
      {"Ctrl+Alt+keypad 5 (Alt first)", stroke(VK_CLEAR, 0, CTRL | ALT)},
      {"Ctrl+Shift+1 (Ctrl before Shift)", stroke('1', 0, CTRL | SHIFT)},
  };
}

// Keys that end the wait.
std::vector<key_case> ending_cases() {
  return {
      {"letter", stroke('A', 'a', 0)},
      {"Enter", stroke(VK_RETURN, '\r', 0)},
      {"Escape", stroke(VK_ESCAPE, 0x1b, 0)},
      {"Space", stroke(VK_SPACE, ' ', 0)},
      {"Ctrl+C as character 3", stroke('C', 3, CTRL)},
      {"F1", stroke(VK_F1, 0, 0)},
      {"Shift+F1", stroke(VK_F1, 0, SHIFT)},
      {"Ctrl+F1", stroke(VK_F1, 0, CTRL)},
      {"Alt+F1", stroke(VK_F1, 0, ALT)},
      {"F11", stroke(VK_F11, 0, 0)},
      {"F12", stroke(VK_F12, 0, 0)},
      {"Up", stroke(VK_UP, 0, ENHANCED_KEY)},
      {"Ctrl+Left", stroke(VK_LEFT, 0, CTRL | ENHANCED_KEY)},
      {"Home", stroke(VK_HOME, 0, ENHANCED_KEY)},
      {"Delete", stroke(VK_DELETE, 0, ENHANCED_KEY)},
      {"Alt+A with no character", stroke('A', 0, ALT)},
      {"Shift+Tab", stroke(VK_TAB, 0, SHIFT)},
      {"keypad 1, Num Lock on", stroke(VK_NUMPAD1, '1', NUMLOCK_ON)},
      {"keypad 1, Num Lock on, no character", stroke(VK_NUMPAD1, 0, NUMLOCK_ON)},
      {"Ctrl+keypad 5, Num Lock off", stroke(VK_CLEAR, 0, CTRL)},
      {"Ctrl+keypad 5, Num Lock on", stroke(VK_NUMPAD5, 0, CTRL | NUMLOCK_ON)},
  };
}

DWORD console_mode() {
  DWORD mode = 0;
  return GetConsoleMode(console_input, &mode) ? mode : 0xFFFFFFFF;
}

DWORD records_left() {
  DWORD count = 0;
  GetNumberOfConsoleInputEvents(console_input, &count);
  return count;
}

bool write_records(const records &input) {
  DWORD written = 0;
  return WriteConsoleInputA(console_input, input.data(), static_cast<DWORD>(input.size()),
                            &written) &&
         written == input.size();
}

bool ended(HANDLE process, DWORD ms) { return WaitForSingleObject(process, ms) == WAIT_OBJECT_0; }

HANDLE inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

// The console as the driver found it for each case: its mode set, nothing
// typed, and the screen empty with the cursor at the top.
void prepare_console() {
  FlushConsoleInputBuffer(console_input);
  SetConsoleMode(console_input, DRIVER_MODE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(console_output, &info)) {
    COORD home = {0, 0};
    DWORD done;
    FillConsoleOutputCharacterA(console_output, ' ', info.dwSize.X * info.dwSize.Y, home, &done);
    SetConsoleCursorPosition(console_output, home);
  }
}

bool start_exe(HANDLE input, HANDLE output, DWORD flags, PROCESS_INFORMATION *process) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::vector<char> command(exe_command.begin(), exe_command.end());
  command.push_back('\0');
  return CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup, process);
}

// Waits for the exe to change the console's mode, the sign that its wait has
// begun; the mode it set, or how it ended instead.
std::string wait_begun(HANDLE process) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD mode = console_mode();
    if (mode != DRIVER_MODE) return "mode " + hex(mode);
    if (ended(process, 5)) return "ended before its wait";
    if (GetTickCount() - start > START_MS) {
      gave_up = true;
      return "mode left at " + hex(mode);
    }
  }
}

// Once the exe has read what it was given: the records left, whether it still
// waits, and the console's mode.
std::string after_records(HANDLE process) {
  DWORD start = GetTickCount();
  while (records_left() > 0 && !ended(process, 5)) {
    if (GetTickCount() - start > TAKE_MS) {
      gave_up = true;
      break;
    }
  }
  bool waiting = !ended(process, QUIET_MS);
  return format("%lu left, ", records_left()) + (waiting ? "waiting" : "ended") + ", mode " +
         hex(console_mode());
}

// The end of a run: its exit code, the console's mode and the records left.
std::string ending(HANDLE process) {
  if (!ended(process, END_MS)) {
    gave_up = true;
    TerminateProcess(process, 99);
    WaitForSingleObject(process, INFINITE);
    return "still waiting";
  }
  DWORD code = 99;
  GetExitCodeProcess(process, &code);
  return format(code < 256 ? "exit %lu" : "exit 0x%lx", code) + ", mode " + hex(console_mode()) +
         format(", %lu left", records_left());
}

// Ends a wait left running with a key, and tells how the run ended.
std::string ended_by_key(HANDLE process) {
  std::string seen = std::string("; then ") + KEY_NAME + ": ";
  if (!write_records(stroke('X', KEY_NAME[0], 0))) seen += "key not written, ";
  seen += ending(process);
  return seen;
}

void close_process(PROCESS_INFORMATION *process) {
  CloseHandle(process->hThread);
  CloseHandle(process->hProcess);
}

void report(const char *group, const char *name, const std::string &seen) {
  printf("%s %s: %s\n", group, name, seen.c_str());
  fflush(stdout);
}

// Starts the exe on the console and, once it waits, gives it the records.
bool start_and_feed(const records &input, PROCESS_INFORMATION *process, std::string *seen) {
  prepare_console();
  if (!start_exe(console_input, console_output, 0, process)) {
    *seen = "not started";
    return false;
  }
  *seen = wait_begun(process->hProcess);
  if (!write_records(input)) *seen += ", records not written";
  return true;
}

// Records that should leave the exe waiting; a key then ends the wait.
std::string run_skipped_case(const records &input) {
  PROCESS_INFORMATION process;
  std::string seen;
  if (!start_and_feed(input, &process, &seen)) return seen;
  seen += "; " + after_records(process.hProcess);
  seen += ended_by_key(process.hProcess);
  close_process(&process);
  return seen;
}

// Records that should end the wait.
std::string run_ending_case(const records &input) {
  PROCESS_INFORMATION process;
  std::string seen;
  if (!start_and_feed(input, &process, &seen)) return seen;
  seen += "; " + ending(process.hProcess);
  close_process(&process);
  return seen;
}

void run_skipped() {
  for (const key_case &c : skipped_cases()) {
    report("skipped", c.name, run_skipped_case(c.input));
    if (gave_up) return;
  }
}

void run_ending() {
  for (const key_case &c : ending_cases()) {
    report("ends", c.name, run_ending_case(c.input));
    if (gave_up) return;
  }
}

// Records written before the exe starts.
std::string run_typed_ahead(const records &input) {
  prepare_console();
  if (!write_records(input)) return "records not written";
  PROCESS_INFORMATION process;
  if (!start_exe(console_input, console_output, 0, &process)) return "not started";
  std::string seen = ending(process.hProcess);
  close_process(&process);
  return seen;
}

void run_typeahead() {
  report("typeahead", "letter", run_typed_ahead(stroke('A', 'a', 0)));
  records shift_then_f1 = modifier_alone(VK_SHIFT, SHIFT);
  records f1 = stroke(VK_F1, 0, 0);
  shift_then_f1.insert(shift_then_f1.end(), f1.begin(), f1.end());
  report("typeahead", "Shift, then F1", run_typed_ahead(shift_then_f1));
}

std::string temporary_path() {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  GetTempFileNameA(folder, "zf", 0, path);
  return path;
}

std::string file_text(const std::string &path) {
  std::string text;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  char chunk[256];
  DWORD got;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(file);
  return text;
}

std::string pipe_text(HANDLE read_end) {
  std::string text;
  char chunk[256];
  DWORD got;
  while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

// The screen as text: each row up to the last one written, trailing blanks
// dropped, and where the cursor is.
std::string screen_text() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console_output, &info)) return "no screen";
  std::vector<std::string> rows;
  size_t used = 0;
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    std::vector<char> row(info.dwSize.X);
    DWORD got = 0;
    ReadConsoleOutputCharacterA(console_output, row.data(), info.dwSize.X, {0, y}, &got);
    std::string text(row.data(), got);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    rows.push_back(text);
    if (!text.empty()) used = rows.size();
  }
  std::string seen = "screen";
  for (size_t i = 0; i < used; ++i) seen += " " + quoted(rows[i]);
  return seen + format(", cursor at column %lu", info.dwCursorPosition.X) +
         format(" of row %lu", info.dwCursorPosition.Y);
}

const char REDIRECTED_INPUT[] = "x\r\n";

// Where a case puts the exe's standard input or output instead of the console.
enum stream_kind { INPUT_FILE, INPUT_PIPE, OUTPUT_FILE, OUTPUT_PIPE, OUTPUT_CONSOLE };

struct stream_case {
  const char *group;
  const char *name;
  stream_kind kind;
};

// With standard input redirected, the exe still waits for a key at the
// console and leaves its standard input unread. Its standard output holds
// nothing while it waits and the line once it has ended, or, on the console,
// shows the line before the wait.
// clang-format off
const stream_case STREAM_CASES[] = {
    {"stdin", "from a file", INPUT_FILE},
    {"stdin", "from a pipe", INPUT_PIPE},
    {"stdout", "into a file", OUTPUT_FILE},
    {"stdout", "into a pipe", OUTPUT_PIPE},
    {"stdout", "to the console", OUTPUT_CONSOLE},
};
// clang-format on

// The stream a case gives the exe, and what the driver keeps of it.
struct stream_ends {
  std::string path;                       // of the file
  HANDLE file = INVALID_HANDLE_VALUE;     // the file, or the pipe's end the driver keeps
  HANDLE exe_end = INVALID_HANDLE_VALUE;  // the file again, or the pipe's end the exe gets
};

stream_ends open_stream(stream_kind kind) {
  stream_ends ends;
  DWORD done;
  if (kind == INPUT_FILE || kind == OUTPUT_FILE) {
    ends.path = temporary_path();
    DWORD access = kind == INPUT_FILE ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    ends.file = CreateFileA(ends.path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (kind == INPUT_FILE) {
      WriteFile(ends.file, REDIRECTED_INPUT, sizeof REDIRECTED_INPUT - 1, &done, nullptr);
      SetFilePointer(ends.file, 0, nullptr, FILE_BEGIN);
    }
    ends.exe_end = inheritable(ends.file);
  } else if (kind == INPUT_PIPE) {
    CreatePipe(&ends.exe_end, &ends.file, nullptr, 0);
    WriteFile(ends.file, REDIRECTED_INPUT, sizeof REDIRECTED_INPUT - 1, &done, nullptr);
    inheritable(ends.exe_end);
  } else if (kind == OUTPUT_PIPE) {
    CreatePipe(&ends.file, &ends.exe_end, nullptr, 0);
    inheritable(ends.exe_end);
  }
  return ends;
}

void close_stream(stream_kind kind, stream_ends *ends) {
  bool pipe = kind == INPUT_PIPE || kind == OUTPUT_PIPE;
  if (pipe && ends->exe_end != nullptr) CloseHandle(ends->exe_end);
  if (ends->file != INVALID_HANDLE_VALUE) CloseHandle(ends->file);
  if (!ends->path.empty()) DeleteFileA(ends->path.c_str());
}

DWORD bytes_in_pipe(HANDLE read_end) {
  DWORD available = 0;
  PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr);
  return available;
}

// What the case shows while the exe waits.
std::string while_waiting(stream_kind kind, HANDLE process, const stream_ends &ends) {
  switch (kind) {
    case INPUT_FILE:
    case INPUT_PIPE:
      return after_records(process);
    case OUTPUT_FILE:
      return "stdout " + quoted(file_text(ends.path)) + " while waiting";
    case OUTPUT_PIPE:
      return format("%lu bytes in stdout while waiting", bytes_in_pipe(ends.file));
    case OUTPUT_CONSOLE:
      return screen_text();
  }
  return "";
}

// What the case shows once a key has ended the exe.
std::string once_ended(stream_kind kind, const stream_ends &ends) {
  switch (kind) {
    case INPUT_FILE:
      return format("; stdin at byte %lu", SetFilePointer(ends.file, 0, nullptr, FILE_CURRENT));
    case INPUT_PIPE:
      return format("; %lu bytes unread in stdin", bytes_in_pipe(ends.exe_end));
    case OUTPUT_FILE:
      return "; stdout " + quoted(file_text(ends.path));
    case OUTPUT_PIPE:
      return "; stdout " + quoted(pipe_text(ends.file));
    case OUTPUT_CONSOLE:
      return "";
  }
  return "";
}

std::string run_stream_case(stream_kind kind) {
  prepare_console();
  stream_ends ends = open_stream(kind);
  bool input = kind == INPUT_FILE || kind == INPUT_PIPE;
  HANDLE exe_input = input ? ends.exe_end : console_input;
  HANDLE exe_output = input || kind == OUTPUT_CONSOLE ? console_output : ends.exe_end;
  PROCESS_INFORMATION process;
  std::string seen = "not started";
  if (start_exe(exe_input, exe_output, 0, &process)) {
    if (kind == OUTPUT_PIPE) {  // the pipe then ends with the exe
      CloseHandle(ends.exe_end);
      ends.exe_end = nullptr;
    }
    seen = wait_begun(process.hProcess);
    seen += "; " + while_waiting(kind, process.hProcess, ends);
    seen += ended_by_key(process.hProcess);
    seen += once_ended(kind, ends);
    close_process(&process);
  }
  close_stream(kind, &ends);
  return seen;
}

void run_streams(const char *group) {
  for (const stream_case &c : STREAM_CASES) {
    if (strcmp(c.group, group) != 0) continue;
    report(c.group, c.name, run_stream_case(c.kind));
    if (gave_up) return;
  }
}

// Started detached, with no console at all: the exe does not wait.
void run_without_console() {
  prepare_console();
  HANDLE nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  HANDLE read_end, write_end;
  CreatePipe(&read_end, &write_end, nullptr, 0);
  PROCESS_INFORMATION process;
  std::string seen = "not started";
  if (start_exe(inheritable(nothing), inheritable(write_end), DETACHED_PROCESS, &process)) {
    CloseHandle(write_end);
    write_end = nullptr;
    seen = ending(process.hProcess);
    seen += "; stdout " + quoted(pipe_text(read_end));
    close_process(&process);
  }
  if (write_end != nullptr) CloseHandle(write_end);
  CloseHandle(read_end);
  CloseHandle(nothing);
  report("detached", "no console", seen);
}

// When the exe opens CONIN$: it runs as a debuggee that stops each time it
// opens a file, and at its opening of CONIN$ the screen tells whether its
// line has been written yet. The exe claims its console as it starts, so
// that a key typed during the scan is not lost: CONIN$ comes before the line.
struct breakpoint {
  BYTE *address;
  bool wide;
  bool set;
  BYTE saved;
};

bool set_byte(HANDLE process, BYTE *address, BYTE value) {
  SIZE_T done = 0;
  bool ok = WriteProcessMemory(process, address, &value, 1, &done) && done == 1;
  FlushInstructionCache(process, address, 1);
  return ok;
}

std::string file_name_at(HANDLE process, DWORD address, bool wide) {
  std::string name;
  for (DWORD i = 0; i < MAX_PATH; ++i) {
    WCHAR c = 0;
    SIZE_T size = wide ? 2 : 1;
    SIZE_T done = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<void *>(address + i * size), &c, size,
                           &done) ||
        c == 0) {
      break;
    }
    name += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return name;
}

std::string run_debugged() {
  prepare_console();
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  breakpoint points[] = {
      {reinterpret_cast<BYTE *>(GetProcAddress(kernel, "CreateFileA")), false, false, 0},
      {reinterpret_cast<BYTE *>(GetProcAddress(kernel, "CreateFileW")), true, false, 0},
  };
  PROCESS_INFORMATION process;
  if (!start_exe(console_input, console_output, DEBUG_ONLY_THIS_PROCESS, &process)) {
    return "not started";
  }
  std::string opened;  // what the screen showed when CONIN$ was first opened
  breakpoint *stepping = nullptr;
  bool key_given = false;
  DWORD start = GetTickCount();
  DWORD exit_code = 99;
  for (;;) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, 20)) {
      if (!key_given && console_mode() != DRIVER_MODE) {
        key_given = write_records(stroke('X', KEY_NAME[0], 0));
      }
      if (GetTickCount() - start > START_MS) {
        TerminateProcess(process.hProcess, 99);
        return "still waiting";
      }
      continue;
    }
    DWORD status = DBG_CONTINUE;
    // The breakpoints go in as soon as kernel32 is there, before the exe's own code runs.
    for (breakpoint &point : points) {
      SIZE_T done = 0;
      if (!point.set &&
          ReadProcessMemory(process.hProcess, point.address, &point.saved, 1, &done) && done == 1) {
        point.set = set_byte(process.hProcess, point.address, 0xCC);
      }
    }
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
      CloseHandle(event.u.CreateProcessInfo.hFile);
    } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) {
      CloseHandle(event.u.LoadDll.hFile);
    } else if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
      const EXCEPTION_RECORD &exception = event.u.Exception.ExceptionRecord;
      BYTE *at = static_cast<BYTE *>(exception.ExceptionAddress);
      breakpoint *hit = nullptr;
      for (breakpoint &point : points) {
        if (point.address == at) hit = &point;
      }
      HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
      CONTEXT context = {};
      context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
      if (exception.ExceptionCode == EXCEPTION_BREAKPOINT && hit != nullptr &&
          GetThreadContext(thread, &context)) {
        // At the routine's first instruction: the file name is the first argument.
        DWORD name_address = 0;
        SIZE_T done = 0;
        ReadProcessMemory(process.hProcess, reinterpret_cast<void *>(context.Esp + 4),
                          &name_address, sizeof name_address, &done);
        std::string name = file_name_at(process.hProcess, name_address, hit->wide);
        if (opened.empty() && _stricmp(name.c_str(), "CONIN$") == 0) opened = screen_text();
        // Run the routine's first instruction, then set the breakpoint again.
        set_byte(process.hProcess, hit->address, hit->saved);
        context.Eip = reinterpret_cast<DWORD>(hit->address);
        context.EFlags |= 0x100;
        SetThreadContext(thread, &context);
        stepping = hit;
      } else if (exception.ExceptionCode == EXCEPTION_SINGLE_STEP && stepping != nullptr) {
        set_byte(process.hProcess, stepping->address, 0xCC);
        stepping = nullptr;
      } else if (exception.ExceptionCode != EXCEPTION_BREAKPOINT) {
        status = DBG_EXCEPTION_NOT_HANDLED;
      }
      CloseHandle(thread);
    } else if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      exit_code = event.u.ExitProcess.dwExitCode;
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
      break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  WaitForSingleObject(process.hProcess, END_MS);
  close_process(&process);
  return "CONIN$ opened with " + (opened.empty() ? std::string("nothing, never opened") : opened) +
         format("; exit %lu", exit_code);
}

// A console control event while the exe waits with input mode 0: the
// default handling ends it, with STATUS_CONTROL_C_EXIT, and the mode is back
// as the driver set it. Wine's GenerateConsoleCtrlEvent() raises CTRL_C_EVENT
// alone, and only for every process on the console (the driver outlives it),
// so that is the event sent; a real console raises Ctrl+Break this way too.
std::string run_control_event() {
  prepare_console();
  PROCESS_INFORMATION process;
  if (!start_exe(console_input, console_output, 0, &process)) return "not started";
  std::string seen = wait_begun(process.hProcess);
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    seen += format(", not raised (error %lu)", GetLastError());
  }
  seen += "; " + ending(process.hProcess);
  close_process(&process);
  return seen;
}

void run_control() { report("control", "control event during the wait", run_control_event()); }

void run_opening() { report("start", "CONIN$ opened before the line", run_debugged()); }

bool chosen(int argc, char **argv, const char *group) {
  return argc < 3 || strcmp(argv[2], group) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: console_driver ZERO_FINDER_EXE [GROUP]\n");
    return 2;
  }
  exe_command = std::string("\"") + argv[1] + "\"";
  SECURITY_ATTRIBUTES shared = {sizeof shared, nullptr, TRUE};
  console_input =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &shared, OPEN_EXISTING, 0, nullptr);
  console_output =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &shared, OPEN_EXISTING, 0, nullptr);
  DWORD default_mode = 0;
  if (!GetConsoleMode(console_input, &default_mode)) {
    fprintf(stderr, "console_driver: no console\n");
    return 2;
  }
  SetConsoleCtrlHandler(keep_running, TRUE);
  if (chosen(argc, argv, "skipped")) run_skipped();
  if (!gave_up && chosen(argc, argv, "ends")) run_ending();
  if (!gave_up && chosen(argc, argv, "typeahead")) run_typeahead();
  if (!gave_up && chosen(argc, argv, "stdin")) run_streams("stdin");
  if (!gave_up && chosen(argc, argv, "stdout")) run_streams("stdout");
  if (!gave_up && chosen(argc, argv, "detached")) run_without_console();
  if (!gave_up && chosen(argc, argv, "start")) run_opening();
  if (!gave_up && chosen(argc, argv, "control")) run_control();
  SetConsoleMode(console_input, default_mode);
  if (gave_up) {
    printf("gave up\n");
    return 1;
  }
  printf("done\n");
  return 0;
}
