/*
 * Wraps read, write and posix_spawn so that short transfers, interrupted calls and failed steps
 * are dealt with in one place. For a child process, spawn fills a SpawnActions from the request,
 * passes its file actions and attributes to posix_spawn, and lets the destructor release them on
 * each way out. Errors take two routes: the descriptor functions leave them in errno, while the
 * spawn calls return the number itself.
 */
#include "core/Posix.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace core {

namespace {

// Undoes what a spawn made, whatever happened after it was made.
class SpawnActions final {
public:
    SpawnActions() = default;
    // A copy would destroy the same file actions and attributes a second time.
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    // lint allows posix-call 2: the checked start itself
    ~SpawnActions() {
        // Only an object whose init call succeeded may be destroyed, so each has its own flag.
        if (m_actionsMade)
            posix_spawn_file_actions_destroy(&m_actions);
        if (m_attributesMade)
            posix_spawnattr_destroy(&m_attributes);
    }

    // Each step answers 0, or the error number of the call that failed.
    // lint allows posix-call 8: the checked start itself
    int make(const Posix::Spawn& request) {
        if (int failed = posix_spawn_file_actions_init(&m_actions))
            return failed;
        m_actionsMade = true;
        // The child carries out file actions in the order they are added here. With the pair (7,
        // 1) and closeFrom 3, descriptor 7 is copied to 1 before it is closed; the other order
        // would leave nothing to copy.
        for (const auto& [from, to] : request.dupes)
            if (int failed = posix_spawn_file_actions_adddup2(&m_actions, from, to))
                return failed;
        for (const Posix::Open& open : request.opens)
            if (int failed = posix_spawn_file_actions_addopen(&m_actions, open.fd, open.path.c_str(),
                                                              open.flags, open.mode))
                return failed;
        if (request.closeFrom >= 0)
            if (int failed = posix_spawn_file_actions_addclosefrom_np(&m_actions, request.closeFrom))
                return failed;
        if (int failed = posix_spawnattr_init(&m_attributes))
            return failed;
        m_attributesMade = true;
        if (!request.resetsSignals)
            return 0;
        sigset_t none;
        sigset_t all;
        // These two report through errno, unlike the posix_spawn calls around them, which return
        // the error number.
        if (sigemptyset(&none) != 0 || sigfillset(&all) != 0)
            return errno;
        // Blocked and ignored signals are inherited through exec, so without these two settings
        // the child could start deaf to a signal this process blocks or ignores.
        if (int failed = posix_spawnattr_setsigmask(&m_attributes, &none))
            return failed;
        if (int failed = posix_spawnattr_setsigdefault(&m_attributes, &all))
            return failed;
        // The mask and the default set have no effect unless their flags are set.
        return posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
    bool m_actionsMade{false};
    bool m_attributesMade{false};
};

constexpr std::size_t kReadAllChunkBytes = 16 * 1024;

} // namespace

bool Posix::writeAll(int fd, const void* bytes, std::size_t size, WriteCall write) {
    if (!write)
        write = ::write;
    const auto* at = static_cast<const unsigned char*>(bytes);
    // A write may take only part of the buffer: of 10 bytes, a write of 4 moves `at` on by 4 and
    // leaves 6 for the next round. A size of 0 succeeds without a call.
    while (size > 0) {
        const ssize_t written = write(fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

ssize_t Posix::read(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        // errno means something only after a negative result, so the count is tested first.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

std::optional<Bytes> Posix::readAll(int fd) {
    Bytes bytes;
    std::array<std::uint8_t, kReadAllChunkBytes> buffer{};
    for (;;) {
        // This is Posix::read, so interrupted reads are already repeated. A short read is no sign
        // of the end; only 0 is. After a failure the bytes gathered so far are dropped.
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
}

std::optional<pid_t> Posix::spawn(const Spawn& request, int* error) {
    SpawnActions made;
    if (int failed = made.make(request)) {
        *error = failed;
        return std::nullopt;
    }
    // posix_spawn wants pointers to mutable characters, so the words are copied. The list must be
    // complete before argv takes its pointers, since growing it later could move the strings.
    std::vector<std::string> words;
    words.reserve(request.arguments.size() + 1);
    words.push_back(request.program);
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // lint allows posix-call: the checked start itself
    if (int failed = ::posix_spawn(&pid, request.program.c_str(), made.actions(), made.attributes(),
                                   argv.data(), environ)) {
        *error = failed;
        return std::nullopt;
    }
    return pid;
}

} // namespace core
