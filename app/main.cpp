// The lirvo launcher: the client headless against the booking stand-in.
// See Launcher.h, and `lirvo --help`.
#include "AppScreens.h"
#include "Explorer.h"
#include "InterruptCleanup.h"
#include "Launcher.h"
#include "LauncherOptions.h"

#include <iostream>

int main(int argc, char** argv) {
    using lirvo::launcher::Launcher;
    using lirvo::launcher::LauncherOptions;
    // Before any thread starts, so every thread leaves the two signals to the watcher.
    lirvo::launcher::InterruptCleanup::install();
    std::string error;
    std::optional<LauncherOptions> options = LauncherOptions::parse(argc, argv, &error);
    if (!options) {
        std::cerr << "lirvo: " << error << "\n" << LauncherOptions::usage();
        return Launcher::kUsage;
    }
    lirvo::launcher::registerBuiltScreens();
    if (!options->help && (options->exploreSeed || options->check))
        return lirvo::launcher::Explorer(std::move(*options), std::cout, std::cerr).run();
    Launcher launcher(std::move(*options), std::cout, std::cerr);
    return launcher.run();
}
