// Test driver: runs zero_finder.exe on this program's own console, as a user
// who double-clicked it would, and feeds that console input records the way a
// keyboard and mouse would. Each case of its table carries what it expects;
// the driver judges it and prints one line per case,
//   ok NAME
//   not ok NAME: expected WHAT X, got Y
// and a closing "N passed, N failed". Its status is 0 when none failed.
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
// The mode the exe's wait reads in.
const DWORD WAIT_MODE = 0;
// Patiences for what must happen, and a quiet time for what must not.
const DWORD START_MS = 30000;  // for the exe to reach its wait
const DWORD TAKE_MS = 10000;   // for the exe to read the records given
const DWORD END_MS = 10000;    // for the exe to end once its key is there
const DWORD QUIET_MS = 300;    // for a skipped record to show it ends nothing

// The exe's line, as it writes it into a file or pipe and as the screen shows it.
const char REPORT[] = "E' stato rilevato uno zero in: -0.599866 \r\n";
const char SCREEN_WHILE_WAITING[] =
    "screen \"E' stato rilevato uno zero in: -0.599866\", cursor at column 0 of row 1";
// What a case with redirected standard input puts there, to be left unread.
const char REDIRECTED_INPUT[] = "x\r\n";

// Set once a patience has run out. The cases after it are not run: with an
// exe that does not answer, each would only wait as long.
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

records joined(records first, const records &second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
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

// The key that ends a wait left running.
records ending_key() { return stroke('X', 'x', 0); }

// Where the exe's standard input or output goes.
enum stream_kind { CONSOLE, FILE_STREAM, PIPE_STREAM };

// How the exe is started, what it is given, and what it must do.
struct driver_case {
  const char *group;
  std::string name;
  records typed_ahead;  // written before the exe starts
  records given;        // written once its wait has begun
  // True: once it has read what it was given it still waits, in mode 0, with
  // nothing unread, and the driver's key then ends it. False: it ends with
  // no key of the driver's.
  bool waits;
  stream_kind input;
  stream_kind output;
  bool detached;       // started with no console at all
  bool control_event;  // a console control event is raised once its wait has begun
  DWORD exit_code;
  // Records left on the console at the end: the release of the key that
  // ended the wait, which the exe must leave unread.
  DWORD left_at_end;
};

// A case on the console that ends by a key, leaving the key's release unread.
driver_case key_case(const char *group, const char *name, bool waits) {
  return {group, name, {}, {}, waits, CONSOLE, CONSOLE, false, false, 0, 1};
}

driver_case waits(const char *name, const records &given) {
  driver_case c = key_case("waits", name, true);
  c.given = given;
  return c;
}

driver_case ends(const char *name, const records &given) {
  driver_case c = key_case("ends", name, false);
  c.given = given;
  return c;
}

driver_case typed_ahead(const char *name, const records &typed) {
  driver_case c = key_case("typeahead", name, false);
  c.typed_ahead = typed;
  return c;
}

driver_case redirected(const char *group, const char *name, stream_kind input, stream_kind output) {
  driver_case c = key_case(group, name, true);
  c.input = input;
  c.output = output;
  return c;
}

// True under Wine, whose ntdll exports its version.
bool under_wine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

const DWORD CTRL = LEFT_CTRL_PRESSED;
const DWORD ALT = LEFT_ALT_PRESSED;
const DWORD SHIFT = SHIFT_PRESSED;

// Started detached, with no console at all: the exe does not wait, and its
// line is in its standard output.
driver_case no_console() {
  driver_case c = key_case("detached", "no console", false);
  c.output = PIPE_STREAM;
  c.detached = true;
  c.left_at_end = 0;
  return c;
}

// A console control event while the exe waits in mode 0: the wait's handler
// puts the mode back, then the default handling ends the exe. Wine's
// GenerateConsoleCtrlEvent() raises CTRL_C_EVENT alone, and only for every
// process on the console (the driver outlives it), so that is the event
// sent there. On Windows the console is shared with whatever started the
// driver (ctest, a shell), so the exe gets a process group of its own and
// Ctrl+Break is raised in that group alone. Wine's default handling exits
// with 0, Windows' with STATUS_CONTROL_C_EXIT.
driver_case control_event() {
  driver_case c = key_case("control", "control event during the wait", false);
  c.control_event = true;
  c.exit_code = under_wine() ? 0 : static_cast<DWORD>(STATUS_CONTROL_C_EXIT);
  c.left_at_end = 0;
  return c;
}

std::vector<driver_case> all_cases() {
  return {
      // Records the wait reads and skips: modifiers and lock keys alone, the
      // system and menu keys, releases, mouse, focus, menu and window-size
      // records, and keys with no code in their modifier state.
      waits("Shift alone", modifier_alone(VK_SHIFT, SHIFT)),
      waits("Ctrl alone", modifier_alone(VK_CONTROL, CTRL)),
      waits("Alt alone", modifier_alone(VK_MENU, ALT)),
      waits("right Ctrl alone", modifier_alone(VK_CONTROL, RIGHT_CTRL_PRESSED | ENHANCED_KEY)),
      waits("right Alt alone", modifier_alone(VK_MENU, RIGHT_ALT_PRESSED | ENHANCED_KEY)),
      waits("Caps Lock", stroke(VK_CAPITAL, 0, CAPSLOCK_ON)),
      waits("Num Lock", stroke(VK_NUMLOCK, 0, NUMLOCK_ON | ENHANCED_KEY)),
      waits("Scroll Lock", stroke(VK_SCROLL, 0, SCROLLLOCK_ON)),
      waits("Pause", stroke(VK_PAUSE, 0, 0)),
      waits("left Windows key", stroke(VK_LWIN, 0, ENHANCED_KEY)),
      waits("right Windows key", stroke(VK_RWIN, 0, ENHANCED_KEY)),
      waits("menu key", stroke(VK_APPS, 0, ENHANCED_KEY)),
      waits("release of a letter", release('A', 'a')),
      waits("release of Enter", release(VK_RETURN, '\r')),
      waits("release of F1", release(VK_F1, 0)),
      waits("mouse click", mouse_click()),
      waits("focus", focus()),
      waits("menu", menu()),
      waits("window buffer size", buffer_size()),
      waits("keypad 5, Num Lock off", stroke(VK_CLEAR, 0, 0)),
      waits("Shift+keypad 5, Num Lock off", stroke(VK_CLEAR, 0, SHIFT)),
      waits("Alt+keypad 1", stroke(VK_NUMPAD1, 0, ALT | NUMLOCK_ON)),
      waits("Ctrl+1", stroke('1', 0, CTRL)),
      waits("Ctrl+Alt+keypad 5 (Alt first)", stroke(VK_CLEAR, 0, CTRL | ALT)),
      waits("Ctrl+Shift+1 (Ctrl before Shift)", stroke('1', 0, CTRL | SHIFT)),
      // Keys that end the wait: characters, Ctrl+C as character 3, and
      // extended keys. The press ends it and the release is left unread.
      ends("letter", stroke('A', 'a', 0)),
      ends("Enter", stroke(VK_RETURN, '\r', 0)),
      ends("Escape", stroke(VK_ESCAPE, 0x1b, 0)),
      ends("Space", stroke(VK_SPACE, ' ', 0)),
      ends("Ctrl+C as character 3", stroke('C', 3, CTRL)),
      ends("F1", stroke(VK_F1, 0, 0)),
      ends("Shift+F1", stroke(VK_F1, 0, SHIFT)),
      ends("Ctrl+F1", stroke(VK_F1, 0, CTRL)),
      ends("Alt+F1", stroke(VK_F1, 0, ALT)),
      ends("F11", stroke(VK_F11, 0, 0)),
      ends("F12", stroke(VK_F12, 0, 0)),
      ends("Up", stroke(VK_UP, 0, ENHANCED_KEY)),
      ends("Ctrl+Left", stroke(VK_LEFT, 0, CTRL | ENHANCED_KEY)),
      ends("Home", stroke(VK_HOME, 0, ENHANCED_KEY)),
      ends("Delete", stroke(VK_DELETE, 0, ENHANCED_KEY)),
      ends("Alt+A with no character", stroke('A', 0, ALT)),
      ends("Shift+Tab", stroke(VK_TAB, 0, SHIFT)),
      ends("keypad 1, Num Lock on", stroke(VK_NUMPAD1, '1', NUMLOCK_ON)),
      ends("keypad 1, Num Lock on, no character", stroke(VK_NUMPAD1, 0, NUMLOCK_ON)),
      ends("Ctrl+keypad 5, Num Lock off", stroke(VK_CLEAR, 0, CTRL)),
      ends("Ctrl+keypad 5, Num Lock on", stroke(VK_NUMPAD5, 0, CTRL | NUMLOCK_ON)),
      // Keys typed before the exe starts end its wait at once: the console
      // keeps them, whenever the exe opens it.
      typed_ahead("letter typed ahead", stroke('A', 'a', 0)),
      typed_ahead("Shift, then F1, typed ahead",
                  joined(modifier_alone(VK_SHIFT, SHIFT), stroke(VK_F1, 0, 0))),
      // With standard input redirected, the exe still waits for a key at the
      // console and leaves its standard input unread. Its standard output
      // holds nothing while it waits and the line once it has ended, or, on
      // the console, shows the line before the wait.
      redirected("stdin", "stdin from a file", FILE_STREAM, CONSOLE),
      redirected("stdin", "stdin from a pipe", PIPE_STREAM, CONSOLE),
      redirected("stdout", "stdout into a file", CONSOLE, FILE_STREAM),
      redirected("stdout", "stdout into a pipe", CONSOLE, PIPE_STREAM),
      redirected("stdout", "stdout to the console", CONSOLE, CONSOLE),
      no_console(),
      control_event(),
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
  if (input.empty()) return true;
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

// A standard stream of the exe's that is not the console: a temporary file,
// whose one handle the exe shares, or a pipe, whose other end the driver keeps.
struct stream {
  stream_kind kind = CONSOLE;
  bool input = false;                     // the exe reads it
  std::string path;                       // of the file
  HANDLE exe_end = INVALID_HANDLE_VALUE;  // given to the exe
  HANDLE own_end = INVALID_HANDLE_VALUE;  // kept: the file again, or the pipe's other end
};

stream open_stream(stream_kind kind, bool input) {
  stream s;
  s.kind = kind;
  s.input = input;
  if (kind == FILE_STREAM) {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    GetTempFileNameA(folder, "zf", 0, path);
    s.path = path;
    s.own_end = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    s.exe_end = inheritable(s.own_end);
  } else if (kind == PIPE_STREAM) {
    if (input) {
      CreatePipe(&s.exe_end, &s.own_end, nullptr, 0);
    } else {
      CreatePipe(&s.own_end, &s.exe_end, nullptr, 0);
    }
    inheritable(s.exe_end);
  }
  if (input && kind != CONSOLE) {
    DWORD done;
    WriteFile(s.own_end, REDIRECTED_INPUT, sizeof REDIRECTED_INPUT - 1, &done, nullptr);
    if (kind == FILE_STREAM) SetFilePointer(s.own_end, 0, nullptr, FILE_BEGIN);
  }
  return s;
}

// Once the exe has its end of a pipe, the driver closes its own copy, so that
// the pipe ends with the exe.
void give_away_exe_end(stream *s) {
  if (s->kind != PIPE_STREAM) return;
  CloseHandle(s->exe_end);
  s->exe_end = INVALID_HANDLE_VALUE;
}

void close_stream(stream *s) {
  if (s->kind == PIPE_STREAM && s->exe_end != INVALID_HANDLE_VALUE) CloseHandle(s->exe_end);
  if (s->own_end != INVALID_HANDLE_VALUE) CloseHandle(s->own_end);
  if (!s->path.empty()) DeleteFileA(s->path.c_str());
}

// Bytes in the stream that its reader has not taken: the exe, from its
// standard input; the driver, from a pipe of its output; nobody, from a file.
DWORD bytes_waiting(const stream &s) {
  if (s.kind == FILE_STREAM) {
    DWORD size = GetFileSize(s.own_end, nullptr);
    DWORD at = SetFilePointer(s.own_end, 0, nullptr, FILE_CURRENT);
    return s.input ? size - at : size;
  }
  DWORD available = 0;
  HANDLE read_end = s.exe_end != INVALID_HANDLE_VALUE ? s.exe_end : s.own_end;
  PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr);
  return available;
}

// All the exe wrote into its standard output, once it has ended.
std::string text_written(const stream &s) {
  HANDLE from = s.own_end;
  if (s.kind == FILE_STREAM) {  // a handle of its own, read from the start
    from = CreateFileA(s.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }
  std::string text;
  char chunk[256];
  DWORD got;
  while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  if (s.kind == FILE_STREAM) CloseHandle(from);
  return text;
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
                        &startup, process) != FALSE;
}

// Waits for the exe to change the console's mode, the sign that its wait has
// begun; the mode it set, or how it ended instead.
std::string wait_begun(HANDLE process) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD mode = console_mode();
    if (mode != DRIVER_MODE) return "mode " + hex(mode);
    if (ended(process, 5)) return "an end before its wait";
    if (GetTickCount() - start > START_MS) {
      gave_up = true;
      return format("mode still 0x%lx", mode) + format(" after %lu ms", START_MS);
    }
  }
}

// Once the exe has read what it was given: whether it still waits, the
// records left, and the console's mode.
std::string after_records(HANDLE process) {
  DWORD start = GetTickCount();
  while (records_left() > 0 && !ended(process, 5)) {
    if (GetTickCount() - start > TAKE_MS) {
      gave_up = true;
      break;
    }
  }
  bool waiting = !ended(process, QUIET_MS);
  return std::string(waiting ? "waiting" : "ended") + format(", %lu left", records_left()) +
         ", mode " + hex(console_mode());
}

// How the exe ended: its exit code, the console's mode and the records left.
std::string ending(HANDLE process) {
  if (!ended(process, END_MS)) {
    gave_up = true;
    TerminateProcess(process, 99);
    WaitForSingleObject(process, INFINITE);
    return format("still waiting after %lu ms", END_MS);
  }
  DWORD code = 99;
  GetExitCodeProcess(process, &code);
  return format(code < 256 ? "exit %lu" : "exit 0x%lx", code) + ", mode " + hex(console_mode()) +
         format(", %lu left", records_left());
}

// The first difference a case finds, as "expected WHAT X, got Y".
void expect(std::string *failure, const char *what, const std::string &expected,
            const std::string &got) {
  if (failure->empty() && got != expected) {
    *failure = std::string("expected ") + what + " " + expected + ", got " + got;
  }
}

// Runs one case; "" when the exe did all the case expects, else what differed first.
std::string run_case(const driver_case &c) {
  prepare_console();
  std::string failure;
  expect(&failure, "typed-ahead records", "written",
         write_records(c.typed_ahead) ? "written" : "none written");
  stream in = open_stream(c.input, true);
  stream out = open_stream(c.output, false);
  HANDLE nothing = INVALID_HANDLE_VALUE;
  HANDLE exe_input = console_input;
  if (c.detached) {
    nothing = inheritable(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    exe_input = nothing;
  } else if (c.input != CONSOLE) {
    exe_input = in.exe_end;
  }
  HANDLE exe_output = c.output != CONSOLE ? out.exe_end : console_output;
  PROCESS_INFORMATION process;
  bool own_group = c.control_event && !under_wine();
  DWORD flags = (c.detached ? DETACHED_PROCESS : 0) | (own_group ? CREATE_NEW_PROCESS_GROUP : 0);
  bool started = start_exe(exe_input, exe_output, flags, &process);
  expect(&failure, "the exe", "started", started ? "started" : "not started");
  if (started) {
    give_away_exe_end(&out);
    if (!c.detached && c.typed_ahead.empty()) {
      expect(&failure, "once its wait began", "mode " + hex(WAIT_MODE),
             wait_begun(process.hProcess));
    }
    if (c.control_event &&
        !(own_group ? GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId)
                    : GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))) {
      expect(&failure, "the control event", "raised", format("error %lu", GetLastError()));
    }
    expect(&failure, "the records", "written", write_records(c.given) ? "written" : "none written");
    if (c.waits && !gave_up) {
      expect(&failure, "once it read them", "waiting, 0 left, mode " + hex(WAIT_MODE),
             after_records(process.hProcess));
      if (c.output == CONSOLE) {
        expect(&failure, "while it waits", SCREEN_WHILE_WAITING, screen_text());
      } else {
        expect(&failure, "in stdout while it waits", "0 bytes",
               format("%lu bytes", bytes_waiting(out)));
      }
      expect(&failure, "the ending key", "written",
             write_records(ending_key()) ? "written" : "not written");
    }
    expect(&failure, "at the end",
           format(c.exit_code < 256 ? "exit %lu" : "exit 0x%lx", c.exit_code) + ", mode " +
               hex(DRIVER_MODE) + format(", %lu left", c.left_at_end),
           ending(process.hProcess));
    if (c.input != CONSOLE) {
      expect(&failure, "stdin left unread", format("%lu bytes", sizeof REDIRECTED_INPUT - 1),
             format("%lu bytes", bytes_waiting(in)));
    }
    if (c.output != CONSOLE) {
      expect(&failure, "stdout at the end", quoted(REPORT), quoted(text_written(out)));
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  close_stream(&in);
  close_stream(&out);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  return failure;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: console_driver ZERO_FINDER_EXE [GROUP]\n");
    return 2;
  }
  exe_command = std::string("\"") + argv[1] + "\"";
  SECURITY_ATTRIBUTES shared = {sizeof shared, nullptr, TRUE};
  console_input =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &shared, OPEN_EXISTING, 0, nullptr);
  // Started with no console at all, as a service's session may start it,
  // the driver makes one of its own; its report stays in its standard output.
  if (console_input == INVALID_HANDLE_VALUE && AllocConsole()) {
    console_input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &shared, OPEN_EXISTING, 0, nullptr);
  }
  console_output =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &shared, OPEN_EXISTING, 0, nullptr);
  DWORD default_mode = 0;
  if (!GetConsoleMode(console_input, &default_mode)) {
    fprintf(stderr, "console_driver: no console\n");
    return 2;
  }
  SetConsoleCtrlHandler(keep_running, TRUE);
  int passed = 0;
  int failed = 0;
  for (const driver_case &c : all_cases()) {
    if (argc == 3 && strcmp(argv[2], c.group) != 0) continue;
    std::string failure =
        gave_up ? "expected a run, got none: an exe before it did not answer" : run_case(c);
    if (failure.empty()) {
      printf("ok %s\n", c.name.c_str());
      ++passed;
    } else {
      printf("not ok %s: %s\n", c.name.c_str(), failure.c_str());
      ++failed;
    }
    fflush(stdout);
  }
  SetConsoleMode(console_input, default_mode);
  if (passed + failed == 0) {
    fprintf(stderr, "console_driver: no case in group %s\n", argv[2]);
    return 2;
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
