/*
 * Reports a failure that reaches std::terminate to one installed handler, then lets the process
 * end. The first call of set puts onTerminate in place and remembers the terminate handler before
 * it; onTerminate fills in the name, reason and stack, calls report, and passes on to that
 * remembered handler.
 */
#include "ui/UncaughtExceptionHandler.h"

#include "ui/Responder.h"

#include <execinfo.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace ui {

namespace {

UncaughtExceptionHandler::Handler& installed() {
    static UncaughtExceptionHandler::Handler handler;
    return handler;
}

std::terminate_handler& previousTerminate() {
    static std::terminate_handler previous = nullptr;
    return previous;
}

[[noreturn]] void onTerminate() {
    // Only once: a failure inside the handler must not loop back here.
    static bool reported = false;
    if (!reported) {
        reported = true;
        UncaughtException exception;
        exception.name = "std::terminate";
        // Terminate can also be called with no exception in flight; then the name stays
        // std::terminate and the reason empty.
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                exception.name = platformClassName(typeid(e));
                exception.reason = e.what();
            } catch (...) {
                exception.name = "unknown exception";
            }
        }
        exception.callStackSymbols = UncaughtExceptionHandler::currentCallStack();
        UncaughtExceptionHandler::report(exception);
    }
    if (auto previous = previousTerminate()) {
        previous();
    }
    std::abort();
}

} // namespace

void UncaughtExceptionHandler::set(Handler handler) {
    static bool hooked = false;
    installed() = std::move(handler);
    // Hooking twice would make onTerminate its own predecessor, and it would call itself without
    // end.
    if (!hooked) {
        hooked = true;
        previousTerminate() = std::set_terminate(onTerminate);
    }
}

bool UncaughtExceptionHandler::isSet() {
    return static_cast<bool>(installed());
}

UncaughtExceptionHandler::Handler UncaughtExceptionHandler::current() {
    return installed();
}

bool UncaughtExceptionHandler::report(const UncaughtException& exception) {
    // Calls a copy, so a handler that installs another one does not destroy the function it is
    // running in.
    auto handler = installed();
    if (!handler) {
        return false;
    }
    handler(exception);
    return true;
}

std::vector<std::string> UncaughtExceptionHandler::currentCallStack() {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    std::vector<std::string> lines;
    if (char** symbols = backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i) {
            lines.emplace_back(symbols[i]);
        }
        // The strings lie in one allocated block, so a single free releases them all.
        std::free(symbols);
    }
    return lines;
}

} // namespace ui
