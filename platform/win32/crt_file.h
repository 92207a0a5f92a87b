// The C runtime's fopen for Windows paths, for the tools' data and log
// files (paths.h says where a path lies).
//
// Rules the callers may rely on:
// - mode is the runtime's: "r", "w" or "a", each optionally with "+", and
//   "b" (binary) or "t" (text); text is the default, as it was there.
// - Text mode translates as that runtime did: every "\n" written reaches the
//   file as "\r\n", and "\r\n" reads back as "\n" (a lone "\r" reads as
//   itself). 0x1A is read as an ordinary byte, so that fixed-size records
//   kept in text files come back whole. fseek and rewind work in both modes;
//   ftell counts the file's own bytes exactly only in binary mode.
// - "w" and "a" create the file; like "r+" they fail on a built module
//   (EACCES) and where the folder does not exist (ENOENT).
// - Only a regular file of the machine is opened. A name that is a pipe, a
//   device or a symbolic link, or that lies in a folder leading out of the
//   machine (the bin folder it shows counts as inside), is treated as
//   missing: reading fails with ENOENT, writing with EACCES, and nothing is
//   read, written, created or truncated through it. A path outside the
//   machine (a working folder of the user's) is not held to the folder rule.
// - Returns null with errno set on failure. The FILE* is closed with
//   fclose. Does not wait on the scheduler.
#pragma once

#include <cstdio>

namespace win32 {

FILE* openCrtFile(const char* path, const char* mode);

}  // namespace win32
