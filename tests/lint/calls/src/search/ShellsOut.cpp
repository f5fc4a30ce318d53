// Planted for the system-call check (never part of the build): a shell's pipe, a shell command and
// a raw system call, each by its own function.
#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

int plantedShellsOut() {
    FILE* pipe = popen("true", "r");
    const int status = pipe ? pclose(pipe) : -1;
    return status + std::system("true") + static_cast<int>(syscall(SYS_getpid));
}
