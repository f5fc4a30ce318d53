#pragma once

// The fuzz targets' expectation: it names the broken one (file and line of
// the call) before stopping, so a crash file explains itself.

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (condition)
        return;
    std::fprintf(stderr, "expectation failed at %s:%d\n", file, line);
    std::abort();
}

} // namespace fuzzing
