// printf into a std::string: the names the library builds from its
// formats (texts.h), at whatever length they come out.
#pragma once

#include <cstdio>
#include <string>

template <typename... Args>
std::string textf(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}
