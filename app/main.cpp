// The lirvo launcher: the client headless against the booking stand-in.
// See Launcher.h, and `lirvo --help`.
#include "core/FreshPages.h"
#include "explorer/Explorer.h"
#include "launcher/Launcher.h"
#include "launcher/LauncherOptions.h"
#include "world/AppScreens.h"
#include "world/InterruptCleanup.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <malloc.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeaksChecked = true;
#elif defined(__has_feature)
constexpr bool kLeaksChecked = __has_feature(address_sanitizer);
#else
constexpr bool kLeaksChecked = false;
#endif

// Ends the process once a run is over and its home has what it is owed: the
// output flushed, without taking the app, the phone and the stand-ins apart
// (their memory, threads and sockets go with the process), which is several
// milliseconds of a short run. Sanitizer builds end the usual way, so their
// leak check still sees the whole teardown.
int endProcess(int code) {
    if (kLeaksChecked)
        return code;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace

int main(int argc, char** argv) {
    using lirvo::launcher::Launcher;
    using lirvo::launcher::LauncherOptions;
    // A run has some twenty threads, most of them idle; each that allocates would get an
    // allocator arena of its own, fresh memory whose every page faults as it is first used.
    // The main thread keeps its own and the others share one.
    mallopt(M_ARENA_MAX, 2);
    // The main thread's first megabytes (the screens, the pictures it decodes) come from
    // memory made present in one call rather than a fault at each page's first touch, a few
    // microseconds apiece on a virtual machine. The block stays with the allocator once
    // freed: blocks up to the thresholds come from, and stay in, its heap.
    constexpr std::size_t kPresentBytes = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, 2 * kPresentBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kPresentBytes);
    if (void* block = std::malloc(kPresentBytes)) {
        core::FreshPages::makePresent(block, kPresentBytes);
        std::free(block);
    }
    // Before any thread starts, so every thread leaves the two signals to the watcher.
    lirvo::world::InterruptCleanup::install();
    std::string error;
    std::optional<LauncherOptions> options = LauncherOptions::parse(argc, argv, &error);
    if (!options) {
        // An option the launcher does not know, or one without its value, gets the usage too; a bad
        // value of a known option is told in its own line, which says what it takes.
        const bool usageHelps =
            error.rfind("unknown option ", 0) == 0 ||
            (error.size() > 13 && error.compare(error.size() - 13, 13, " needs a value") == 0);
        std::cerr << "lirvo: " << error << "\n" << (usageHelps ? LauncherOptions::usage() : "");
        return Launcher::kUsage;
    }
    lirvo::world::registerBuiltScreens();
    if (!options->help && (options->exploreSeed || options->check))
        return lirvo::explorer::Explorer(std::move(*options), std::cout, std::cerr).run();
    Launcher launcher(std::move(*options), std::cout, std::cerr);
    const int code = launcher.run();
    launcher.finishHome();
    return endProcess(code);
}
