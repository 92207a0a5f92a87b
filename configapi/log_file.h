// The library's trace file "qllog.txt" in the current directory. It is
// written only when the file exists at the first line of the process (a user
// switches the trace on by creating the empty file); a missing file turns
// the trace off for the rest of the process. Every line reaches the file at
// once. Key texts and key bytes never reach it: their loggers write 'x' in
// their place.
#pragma once

#include <cstddef>
#include <cstdint>

#define QL_EXPORT extern "C" __attribute__((visibility("default")))

// printf-style. 0: written; -1: logging is off; -2: the file could not be
// opened (tried again at the next call).
QL_EXPORT int QLLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline constexpr const char* kLogFileName = "qllog.txt";

// A line the library built itself, written as it stands ("%" included).
void logText(const char* line);

// "Int has value <%d> (0x%08X) [%s]": decimal, hexadecimal, bit string.
void LogInt(uint32_t value);
// The address of the six bytes and, when there are any, their value.
void LogMac(const uint8_t* address);
// Printable bytes as one line, anything else as a hexadecimal dump.
void LogText(const uint8_t* bytes, size_t size);
// A secret of this size (a key text, key bytes): logged as LogText would
// log that many 'x'.
void LogSecret(size_t size);

// The integer logger's bit string: 32 digits in groups of four.
void bitString(uint32_t value, char (&out)[40]);
// What the log counts as printable (Windows-1252): 0x20 to 0x7E, 0xA0 to 0xFF.
bool isPrintableByte(uint8_t byte);

// Back to the state at load: no file, mode undecided, no banner.
void resetLogFile();
