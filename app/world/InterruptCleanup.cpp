#include "world/InterruptCleanup.h"

#include "core/Posix.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

// lint allows system-call 1: syscall, for getdents64, gettid and tgkill: the clean-up after a signal
// makes only async-signal-safe calls, reading /proc/self/task without opendir's allocation and
// signalling each other thread by the kernel's id, which is all the folder gives

namespace lirvo::world {

namespace {

// Once the other threads are parked, one of them may hold the allocator's
// lock: from then on the watcher allocates nothing (fixed buffers and plain
// system calls only).
constexpr std::size_t kMaxThreads = 1024;
constexpr std::size_t kDirectoryBuffer = 4096;
constexpr int kMaxDepth = 32;

std::mutex& folderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& folders() {
    static std::vector<std::string> list;
    return list;
}

sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The terminal closed (the window, the session) and the quit key end it as well.
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGQUIT);
    return signals;
}

// The layout getdents64 fills.
struct DirectoryEntry {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Calls `visit` with the name of every entry of the open folder `fd`
// (but "." and ".."), without allocating.
template <typename Visit> void eachEntry(int fd, Visit visit) {
    alignas(8) std::array<char, kDirectoryBuffer> buffer;
    for (;;) {
        const long read = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (read <= 0)
            return;
        for (long at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer.data() + at);
            at += entry->length;
            if (std::strcmp(entry->name, ".") != 0 && std::strcmp(entry->name, "..") != 0)
                visit(entry->name);
        }
    }
}

// Removes everything inside the open folder `fd`, depth first.
void emptyFolder(int fd, int depth) {
    if (depth > kMaxDepth)
        return;
    // A folder is read again until empty: removing while reading may skip names.
    for (int round = 0; round < 4; ++round) {
        bool removedAny = false;
        lseek(fd, 0, SEEK_SET);
        eachEntry(fd, [&](const char* name) {
            if (unlinkat(fd, name, 0) == 0) {
                removedAny = true;
                return;
            }
            if (errno != EISDIR && errno != EPERM)
                return;
            const int inner = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                return;
            emptyFolder(inner, depth + 1);
            close(inner);
            if (unlinkat(fd, name, AT_REMOVEDIR) == 0)
                removedAny = true;
        });
        if (!removedAny)
            return;
    }
}

void removeFolder(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    emptyFolder(fd, 0);
    close(fd);
    rmdir(path);
}

// The signal that parks the process's other threads before the folders go:
// a thread still writing the app's files (the defaults, a saved list) would
// otherwise make the home folder again right after its removal.
int parkingSignal() {
    return SIGRTMIN + 1;
}

std::atomic<int> threadsParked{0};

// Where an interrupt goes instead of ending the process; -1 for nowhere.
std::atomic<int> interruptTarget{-1};

void parkThisThread(int) {
    threadsParked.fetch_add(1);
    for (;;)
        pause();
}

struct ThreadIds {
    std::array<pid_t, kMaxThreads> ids{};
    std::size_t count = 0;

    bool contains(pid_t id) const {
        return std::find(ids.begin(), ids.begin() + count, id) != ids.begin() + count;
    }
    void add(pid_t id) {
        if (count < ids.size() && !contains(id))
            ids[count++] = id;
    }
};

// The ids of the process's threads, but the calling one.
ThreadIds otherThreads() {
    ThreadIds found;
    const auto self = static_cast<pid_t>(syscall(SYS_gettid));
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return found;
    eachEntry(fd, [&](const char* name) {
        const auto id = static_cast<pid_t>(std::strtol(name, nullptr, 10));
        if (id > 0 && id != self)
            found.add(id);
    });
    close(fd);
    return found;
}

// Parks every other thread in a handler that never returns, so nothing
// writes once the folders are removed. Threads started meanwhile are parked
// in a further round; a thread that keeps the parking signal blocked is
// waited for half a second only.
void parkOtherThreads() {
    struct sigaction action {};
    action.sa_handler = parkThisThread;
    sigfillset(&action.sa_mask);
    sigaction(parkingSignal(), &action, nullptr);
    ThreadIds signalled;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        const ThreadIds now = otherThreads();
        bool allSignalled = true;
        for (std::size_t i = 0; i < now.count; ++i)
            if (!signalled.contains(now.ids[i])) {
                allSignalled = false;
                signalled.add(now.ids[i]);
                syscall(SYS_tgkill, getpid(), now.ids[i], parkingSignal());
            }
        // Parked threads never end, so once as many are parked as there are
        // others, every one of them is.
        if (allSignalled && threadsParked.load() >= static_cast<int>(now.count))
            return;
        timespec at{};
        clock_gettime(CLOCK_MONOTONIC, &at);
        if ((at.tv_sec - start.tv_sec) * 1000 + (at.tv_nsec - start.tv_nsec) / 1000000 > 500)
            return;
        const timespec pause{0, 200 * 1000};
        nanosleep(&pause, nullptr);
    }
}

} // namespace

void InterruptCleanup::install() {
    const sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int received = 0;
        for (;;) {
            if (sigwait(&signals, &received) != 0)
                return;
            const int target = interruptTarget.load();
            if (received != SIGINT || target < 0)
                break;
            const char byte = 'c';
            if (!core::Posix::writeAll(target, &byte, 1)) {
                // A full pipe already holds an unread interrupt.
            }
        }
        // Taken before the other threads stop: one of them may hold the lock.
        std::vector<std::string> list;
        {
            std::lock_guard lock(folderMutex());
            list = folders();
        }
        parkOtherThreads();
        for (const std::string& path : list)
            removeFolder(path.c_str());
        // Ends the process by the same signal, so whoever started it sees
        // how it ended.
        std::signal(received, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, received);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(received);
        _exit(128 + received);
    }).detach();
}

void InterruptCleanup::sendInterruptsTo(int fd) {
    interruptTarget.store(fd);
}

void InterruptCleanup::add(const std::string& path) {
    if (path.empty())
        return;
    std::lock_guard lock(folderMutex());
    folders().push_back(path);
}

void InterruptCleanup::remove(const std::string& path) {
    std::lock_guard lock(folderMutex());
    auto& list = folders();
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

void InterruptCleanup::removeAll() {
    std::vector<std::string> list;
    {
        std::lock_guard lock(folderMutex());
        list.swap(folders());
    }
    for (const std::string& path : list)
        removeFolder(path.c_str());
}

} // namespace lirvo::world
