// The machine's ANSI code page, Windows-1252, and UTF-8: for showing the
// model's texts (the view) and for writing expected texts in tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

std::string ansiToUtf8(std::string_view ansi);
// nullopt when the text holds a character 1252 cannot hold, or is not UTF-8.
std::optional<std::string> utf8ToAnsi(std::string_view utf8);
// One byte as a UTF-16 unit (U+FFFD for the bytes 1252 leaves undefined),
// and back (nothing for a unit 1252 cannot hold).
char16_t ansiToUnicode(char byte);
std::optional<char> unicodeToAnsi(char16_t unit);

}  // namespace ui
