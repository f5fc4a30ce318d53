// Planted for the system-call check (never part of the build): a spawn in a unity batch, beside a
// file that makes no system call.
#include <spawn.h>

int plantedSpawn(pid_t* child, const char* program, char* const arguments[], char* const environment[]) {
    return ::posix_spawnp(child, program, nullptr, nullptr, arguments, environment);
}
