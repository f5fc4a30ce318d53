// Planted for the system-call check (never part of the build): a call its file excuses, counted.
#include <cstddef>
#include <unistd.h>

// lint allows system-call: a planted exception, counted
long plantedExcusedRead(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
