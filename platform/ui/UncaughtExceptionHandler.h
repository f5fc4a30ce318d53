#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

// A failure nobody caught: its name (the exception's type), its reason and
// the call stack, one symbol line each.
struct UncaughtException {
    std::string name;
    std::string reason;
    std::vector<std::string> callStackSymbols;
};

// The process's last word before it dies of a failure nobody caught. An app
// installs one handler (to record the failure for its next start); the kit
// hooks the C++ terminate handler so that an escaping exception reaches it
// with its type name, what() and the call stack, and then the process ends
// as it would have. Tests call report() directly instead of dying.
class UncaughtExceptionHandler final {
public:
    using Handler = std::function<void(const UncaughtException& exception)>;

    // Installs (or, with an empty handler, removes) the handler and hooks
    // the terminate handler once.
    static void set(Handler handler);
    static bool isSet();
    // The installed handler (empty when none), so a later one can hand on to it.
    static Handler current();
    // Hands a failure to the installed handler; false when there is none.
    static bool report(const UncaughtException& exception);
    // The current call stack, one symbol line per frame.
    static std::vector<std::string> currentCallStack();
};

} // namespace ui
