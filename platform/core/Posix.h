#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace core {

// The system calls the platform and the client make on descriptors and child processes, each
// result looked at: a call a signal interrupted is made again, and a call that fails is reported
// with its error number (errno, or the number a spawn call returns), never passed over.
class Posix final {
public:
    Posix() = delete;

    // The write call: ::write, or a stand-in a test gives.
    using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t size);

    // Writes all `size` bytes. False, with errno set, when a write fails, or when it writes
    // nothing of a buffer that is not empty (errno EIO): a descriptor that takes no byte would
    // hold the loop for ever. Async-signal-safe (a crash handler writes its record with it):
    // nothing is allocated, only `write` is called.
    static bool writeAll(int fd, const void* bytes, std::size_t size, WriteCall write = nullptr);
    static bool writeAll(int fd, std::string_view bytes) { return writeAll(fd, bytes.data(), bytes.size()); }
    static bool writeAll(int fd, const Bytes& bytes) { return writeAll(fd, bytes.data(), bytes.size()); }

    // One read; a read a signal interrupted is made again. As ::read otherwise: the count read,
    // 0 at the end of the input, -1 with errno set (EAGAIN for a descriptor that does not block).
    static ssize_t read(int fd, void* buffer, std::size_t size);

    // Everything up to the end of the input; none, with errno set, when a read fails.
    static std::optional<Bytes> readAll(int fd);

    // A program to start in a child process.
    // A file the child finds open as one of its descriptors.
    struct Open {
        int fd{-1};
        std::string path;
        int flags{0};   // open's flags (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC...)
        mode_t mode{0}; // for a file it makes
    };
    struct Spawn {
        std::string program;                    // its path
        std::vector<std::string> arguments;     // from argv[1] on; argv[0] is the program
        std::vector<std::pair<int, int>> dupes; // (from, to): the child's `to` is this process's `from`
        std::vector<Open> opens;                // after the dupes
        int closeFrom{-1};           // every descriptor from this one on closed in the child (-1: none)
        bool resetsSignals{false};   // the child's signal mask empty and every signal at its default
        bool ownProcessGroup{false}; // the child leads a process group of its own
    };

    // Starts the program with this process's environment. Its process id, or none with the error
    // number in `*error` when any call of the start fails: the file actions and attributes are
    // made call by call, and each call is checked, so a child is never started without the
    // descriptors or signals it was meant to get.
    static std::optional<pid_t> spawn(const Spawn& request, int* error);
};

} // namespace core
