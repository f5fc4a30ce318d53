// Planted for the system-call check (never part of the build): a child started by fork and exec.
#include <unistd.h>

int plantedStart(const char* program, char* const arguments[]) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(program, arguments);
        _exit(127);
    }
    return child;
}
