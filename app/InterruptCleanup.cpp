#include "InterruptCleanup.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lirvo::launcher {

namespace {

// Tries a few times: the main thread may still be writing into a folder
// while it is removed (a file made between the walk and the removal).
constexpr int kRemovalAttempts = 5;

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
    return signals;
}

} // namespace

void InterruptCleanup::install() {
    const sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int received = 0;
        if (sigwait(&signals, &received) != 0)
            return;
        removeAll();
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
    for (const std::string& path : list) {
        std::error_code failure;
        for (int attempt = 0; attempt < kRemovalAttempts; ++attempt) {
            std::filesystem::remove_all(path, failure);
            if (!failure && !std::filesystem::exists(path, failure))
                break;
        }
    }
}

} // namespace lirvo::launcher
