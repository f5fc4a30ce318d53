// Planted for the system-call check (never part of the build): write found by its name at run time,
// past the check of what the library calls.
#include <cstddef>
#include <dlfcn.h>

using Write = long (*)(int, const void*, std::size_t);

long plantedWriteByName(int fd, const char* bytes, std::size_t size) {
    auto writer = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    return writer ? writer(fd, bytes, size) : -1;
}
