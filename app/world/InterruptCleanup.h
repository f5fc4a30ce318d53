#pragma once

#include <string>

namespace lirvo::world {

// Removes the run's temporary folders (a fresh home and its world folder)
// and ends the proxy-script helpers with their process groups
// (net::ProxyScriptProcess::endEveryChildNow) when the launcher is ended by
// SIGINT, SIGTERM, SIGHUP or SIGQUIT, then ends the process by that signal. The signals are blocked in every
// thread and taken by one watcher thread with sigwait, so the folders are removed outside a signal handler,
// with the ordinary file calls. Before the removal the watcher parks every other thread (a real-time signal
// whose handler never returns), so no file the app is still writing makes a folder again.
class InterruptCleanup final {
public:
    // Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT in the calling thread (threads started later
    // inherit the mask) and starts the watcher. Call first thing in main,
    // before any other thread starts. Once per process.
    static void install();

    // The folders the watcher removes (any thread). Registering an empty
    // path does nothing.
    static void add(const std::string& path);
    static void remove(const std::string& path);

    // While `fd` is 0 or more, SIGINT does not end the process: the watcher
    // writes one byte to `fd` instead (the prompt's Ctrl-C cancels the line
    // being typed, as a shell's does). -1 (the default): INT ends it as the
    // other signals do. Any thread.
    static void sendInterruptsTo(int fd);

    // Removes the registered folders now (what the watcher does on a
    // signal); the list is emptied.
    static void removeAll();
};

} // namespace lirvo::world
