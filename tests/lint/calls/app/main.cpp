// Planted for the system-call check (never part of the build): a program's own file, read like the
// libraries', making each of the calls a library may not make either.
#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

int main() {
    FILE* pipe = popen("true", "r");
    const int status = pipe ? pclose(pipe) : -1;
    return status + std::system("true") + static_cast<int>(syscall(SYS_getpid));
}
