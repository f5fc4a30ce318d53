// Planted for the system-call check (never part of the build): an exception counting more than the
// file needs.
#include <cstddef>
#include <unistd.h>

// lint allows system-call 2: a planted exception, counting one too many
long plantedOverExcusedRead(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
