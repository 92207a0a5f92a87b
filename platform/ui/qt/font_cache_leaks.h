// For a test program that renders through the view: the font library keeps
// caches for the life of the process; they are not ours. Include it once,
// in the program's test file.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
