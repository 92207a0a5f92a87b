// A program's command line as one text, the way Windows hands it over, and
// the C runtime's split of it into arguments.
//
// Rules the callers may rely on:
// - splitCommandLine follows the runtime the programs were built with: the
//   program name first, up to the next blank (space or tab), or between
//   quotes with nothing special inside them; then arguments separated by
//   blanks, where quotes group blanks, 2n backslashes before a quote give n
//   backslashes and the quote groups, 2n+1 give n and a literal quote, other
//   backslashes are themselves, and a doubled quote inside quotes is one
//   literal quote that also ends the quoted part. Bytes above 0x7F are
//   plain characters (Windows-1252). Blanks before the program name are
//   skipped; an empty or blank line has no arguments at all.
// - joinCommandLine quotes what needs it so that splitting the result gives
//   the same arguments back; the program name is quoted when it is empty,
//   holds a blank or starts with a quote (a name holding a quote and a
//   blank cannot be written, and has its quotes dropped).
// - Neither blocks nor fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

std::vector<std::string> splitCommandLine(std::string_view line);
std::string joinCommandLine(const std::vector<std::string>& argv);
// One argument after the program name, quoted as joinCommandLine does.
std::string quoteArgument(std::string_view argument);

}  // namespace win32
