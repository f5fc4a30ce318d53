/*
 * Catches crashes along two separate paths. An uncaught exception is taken to the main thread,
 * where the hooks come off, a notification carries its details to the facade, and the
 * application's earlier handler gets it last. A fatal signal only leaves a short note and then
 * ends the process by its default action. install prepares everything the signal path needs, so it
 * must run before the hooks are set. The exception path shares the saved earlier handler under a
 * mutex, while the signal path takes no lock.
 */
#include "analytics/UncaughtExceptionHandler.h"

#include "analytics/USTUtil.h"
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "core/Posix.h"
#include "core/RunLoop.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string_view>

namespace lirvo {

namespace {

// What the signal handler may touch: plain bytes made before it runs.
constexpr std::size_t kNoteBytes = 1024;
char g_notePath[kNoteBytes];
char g_noteVersion[256];
// Changed under the lock in install and uninstall; atomic so that isInstalled can read it without
// taking the lock.
std::atomic<bool> g_installed{false};

struct Installed {
    std::mutex lock;
    ui::UncaughtExceptionHandler::Handler previous;
};

Installed& installedState() {
    static auto* state = new Installed; // never destroyed: a crash may come at exit
    return *state;
}

// Async-signal-safe only: open, write, close, sigaction, raise.
void signalHandler(int number) {
    // The switch must list the same signals as hookedSignals: one added only there would be noted
    // as "(null)". The map itself is not used here, since its first use allocates.
    const char* name = "(null)";
    switch (number) {
    case SIGABRT:
        name = "SIGABRT";
        break;
    case SIGILL:
        name = "SIGILL";
        break;
    case SIGSEGV:
        name = "SIGSEGV";
        break;
    case SIGFPE:
        name = "SIGFPE";
        break;
    case SIGBUS:
        name = "SIGBUS";
        break;
    default:
        break;
    }
    // O_TRUNC drops an older note, so the file describes the latest signal: a version line, then a
    // name line, as in "1.2" and "SIGSEGV".
    const int fd = ::open(g_notePath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        // Each piece that cannot be written is left out; the next is tried.
        core::Posix::writeAll(fd, std::string_view(g_noteVersion));
        core::Posix::writeAll(fd, std::string_view("\n"));
        core::Posix::writeAll(fd, std::string_view(name));
        core::Posix::writeAll(fd, std::string_view("\n"));
        ::close(fd);
    }
    // The default action must be back before raise, or the signal would come to this handler
    // again. The raised signal stays blocked while the handler runs and takes effect on its
    // return.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
}

void setSignalHandlers(bool hook) {
    for (const auto& [number, name] : UncaughtExceptionHandler::hookedSignals()) {
        struct sigaction action {};
        action.sa_handler = hook ? &signalHandler : SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
}

// Cuts the text to fit and always ends it with a zero byte: a 300-byte version in the 256-byte
// buffer keeps its first 255. The size must be at least 1, since size - 1 would wrap at 0.
void copyInto(char* to, std::size_t size, const std::string& from) {
    const std::size_t length = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), length);
    to[length] = '\0';
}

} // namespace

// Fixed numbers, which need not match the running system: 10 is SIGBUS here but SIGUSR1 on common
// Linux machines. For sigaction use hookedSignals.
const std::map<int, std::string>& UncaughtExceptionHandler::signals() {
    static const std::map<int, std::string> names = {{6, "SIGABRT"}, {10, "SIGBUS"},  {8, "SIGFPE"},
                                                     {4, "SIGILL"},  {11, "SIGSEGV"}, {5, "SIGTRAP"}};
    return names;
}

const std::map<int, std::string>& UncaughtExceptionHandler::hookedSignals() {
    static const std::map<int, std::string> names = {{SIGABRT, "SIGABRT"},
                                                     {SIGILL, "SIGILL"},
                                                     {SIGSEGV, "SIGSEGV"},
                                                     {SIGFPE, "SIGFPE"},
                                                     {SIGBUS, "SIGBUS"}};
    return names;
}

std::string UncaughtExceptionHandler::signalNotePath() {
    return core::FileSystem::cachesDirectory() + "/." + USTUtil::appPackageNameString() +
           "_usagestats_signal";
}

// May be called again: that refreshes the path, the version and the signal hooks, but the exchange
// lets only the first call save the earlier handler. A second save would store our own handler as
// the previous one, and handleException would pass the failure to itself.
void UncaughtExceptionHandler::install() {
    auto& state = installedState();
    std::lock_guard guard(state.lock);
    core::FileSystem::createDirectories(core::FileSystem::cachesDirectory());
    copyInto(g_notePath, sizeof g_notePath, signalNotePath());
    copyInto(g_noteVersion, sizeof g_noteVersion, USTUtil::appVersionString());
    if (!g_installed.exchange(true)) {
        // Hands on to the application's own handler rather than replacing it.
        state.previous = ui::UncaughtExceptionHandler::current();
        // The block for the main loop holds references to this stack's handler and exception, so
        // the call has to wait until the block is done.
        ui::UncaughtExceptionHandler::set([](const ui::UncaughtException& exception) {
            UncaughtExceptionHandler handler;
            if (core::RunLoop::isMainThread())
                handler.handleException(exception);
            else
                core::RunLoop::main().perform([&handler, &exception] { handler.handleException(exception); },
                                              true);
        });
    }
    setSignalHandlers(true);
}

// Does nothing when not installed, so a reset can call it at any time.
void UncaughtExceptionHandler::uninstall() {
    auto& state = installedState();
    ui::UncaughtExceptionHandler::Handler previous;
    {
        std::lock_guard guard(state.lock);
        if (!g_installed.exchange(false))
            return;
        previous = std::move(state.previous);
        state.previous = nullptr;
    }
    ui::UncaughtExceptionHandler::set(std::move(previous));
    setSignalHandlers(false);
}

bool UncaughtExceptionHandler::isInstalled() {
    return g_installed.load();
}

// The exception's own symbols come first: after the move to the main thread, the current stack
// would show that thread rather than the failing one.
std::vector<std::string> UncaughtExceptionHandler::backtrace(const ui::UncaughtException& exception) {
    if (!exception.callStackSymbols.empty())
        return exception.callStackSymbols;
    return ui::UncaughtExceptionHandler::currentCallStack();
}

void UncaughtExceptionHandler::handleException(const ui::UncaughtException& exception) {
    core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode, std::chrono::milliseconds(1));
    // Copied before uninstall, which empties the stored handler. The lock is released first
    // because uninstall takes the same mutex.
    ui::UncaughtExceptionHandler::Handler previous;
    {
        std::lock_guard guard(installedState().lock);
        previous = installedState().previous;
    }
    uninstall();
    // Runs with the hooks already off, so a second failure during the save does not come back
    // here.
    validateAndSaveCriticalApplicationData(exception);
    m_dismissed = true;
    // The failure goes on as it came: to the application's own handler.
    if (previous)
        previous(exception);
}

void UncaughtExceptionHandler::validateAndSaveCriticalApplicationData(
    const ui::UncaughtException& exception) {
    core::Value stack = core::Value::array();
    for (const auto& line : backtrace(exception))
        stack.append(core::Value(line));
    // The sender is the exception's address, different for each failure, so an observer has to
    // register for any sender, as setCrashReportEnabled does.
    core::NotificationCenter::defaultCenter().post(
        UsageStats::kCrashCatchNotification, &exception,
        core::Value::dictionary({{"name", core::Value(exception.name)},
                                 {"reason", core::Value(exception.reason)},
                                 {"callStackSymbols", stack}}));
}

} // namespace lirvo
