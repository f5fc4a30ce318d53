// Planted for the system-call check (never part of the build): the home of the calls.
#include <cstddef>
#include <unistd.h>

long plantedHomeRead(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

long plantedHomeWrite(int fd, const char* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}
