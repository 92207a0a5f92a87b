// Reads a file of the machine whole, by its Windows path, in the mode given.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win32/crt_file.h"

namespace monitor::testing {

inline std::string machineFile(const std::string& windowsPath, const char* mode = "rb") {
    FILE* f = win32::openCrtFile(windowsPath.c_str(), mode);
    if (!f) return {};
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

}  // namespace monitor::testing
