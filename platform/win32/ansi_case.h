// Letter case in the machine's ANSI code page, Windows-1252, as Windows
// compares names that ignore case (atoms, file names): ASCII letters and the
// accented letters of the code page fold to their capitals.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// The capital of one byte of Windows-1252 text (the byte itself when it has none).
char upperAnsi(char c);
std::string upperAnsi(std::string_view text);
bool equalsIgnoreCaseAnsi(std::string_view a, std::string_view b);

}  // namespace win32
