// A fuzz target's check: a failed one says where before the fuzzer reports
// the crash.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void expect(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check at line %d failed\n", line);
    std::abort();
}
