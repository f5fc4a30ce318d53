#pragma once

#include "ui/UncaughtExceptionHandler.h"

#include <map>
#include <string>
#include <vector>

namespace lirvo {

// Crash capture of usage analytics, installed only while crash reporting is
// on (this app turns it off).
//
// A failure nobody caught is handled on the main thread (a failure on another
// thread waits for it): the handlers come off, "UsageStatsCrashCatch" is
// posted with the failure (the facade records it as an error and an exit and
// saves the job file), the queued save gets up to a second, and the failure
// goes on to the application's own handler.
//
// A fatal signal (SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS; SIGPIPE is not a
// crash and is left alone) can only be noted safely: the handler writes the
// version and the signal's name to a note file opened beforehand, puts the
// default action back and raises the signal again. The next start turns the
// note into an error record (`UsageStats::recoverSignalNote`).
class UncaughtExceptionHandler final {
public:
    static constexpr const char* kSignalExceptionName = "UsageStatsSignalRaisedException";
    static constexpr const char* kAddressesKey = "UncaughtExceptionHandlerAddressesKey";

    // The signal names by the phone's numbers.
    static const std::map<int, std::string>& signals();
    // The signals hooked here, by this system's numbers, with their names.
    static const std::map<int, std::string>& hookedSignals();

    static void install();
    static void uninstall();
    static bool isInstalled();
    // ".<bundle id>_usagestats_signal" in Caches.
    static std::string signalNotePath();

    static std::vector<std::string> backtrace(const ui::UncaughtException& exception);
    void handleException(const ui::UncaughtException& exception);
    void validateAndSaveCriticalApplicationData(const ui::UncaughtException& exception);

private:
    bool m_dismissed{false};
};

} // namespace lirvo
