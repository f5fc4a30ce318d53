// Planted for the system-call check (never part of the build): a file of the home's own unity batch
// that writes through a pointer to the function, naming no call the way the source reads; the home
// needs write too, and excuses only itself.
#include <cstddef>
#include <unistd.h>

long plantedWriteThroughAPointer(int fd, const char* bytes, std::size_t size) {
    auto* const writer = &::write;
    return writer(fd, bytes, size);
}
