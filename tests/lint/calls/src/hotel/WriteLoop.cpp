// Planted for the system-call check (never part of the build): an unqualified write loop.
#include <cstddef>
#include <unistd.h>

bool plantedWriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
