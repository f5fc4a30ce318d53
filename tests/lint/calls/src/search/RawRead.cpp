// Planted for the system-call check (never part of the build): a raw read of a descriptor.
#include <cstddef>
#include <unistd.h>

long plantedRead(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
