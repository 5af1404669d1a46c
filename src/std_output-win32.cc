#include <windows.h>

#include "std_output.h"

bool standard_output_is_console() {
  return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

// Windows reports a failed write as an error result; nothing to change.
void ignore_write_failures() {}
