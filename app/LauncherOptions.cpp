#include "LauncherOptions.h"

#include "PhoneWorld.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace lirvo::launcher {

const char* LauncherOptions::usage() {
    return "usage: lirvo [--journey NAME | --script FILE] [--list-journeys] [--service URL]\n"
           "             [--screen 320x480|320x568] [--system 6.1|7.0] [--now \"yyyy-MM-dd HH:mm\"]\n"
           "             [--home DIR] [--log] [--installed NAME,...|none] [--no-app-switching]\n"
           "             [--position LAT,LNG]\n"
           "The booking stand-in's replies, from a script or the prompt (N: for that many requests, else "
           "all):\n"
           "  service fail PATH STATUS [N] | service drop PATH [N] | service reply PATH \"JSON\" [N]\n"
           "  service delay PATH SECONDS [N] | service hold PATH | service release PATH\n"
           "  service   (the rules in force; request lines then end in [held], [failed 500], [dropped], "
           "...)\n";
}

bool LauncherOptions::parsePosition(const std::string& text, double* latitude, double* longitude,
                                    std::string* error) {
    auto number = [](const std::string& part, double* out) {
        if (part.empty() || part.find_first_of(" \t") != std::string::npos)
            return false;
        char* end = nullptr;
        *out = std::strtod(part.c_str(), &end);
        return end == part.c_str() + part.size() && std::isfinite(*out);
    };
    const std::size_t comma = text.find(',');
    double lat = 0;
    double lng = 0;
    if (comma == std::string::npos || !number(text.substr(0, comma), &lat) ||
        !number(text.substr(comma + 1), &lng) || lat < -90 || lat > 90 || lng < -180 || lng > 180) {
        *error = "--position is LAT,LNG in degrees (-90..90, -180..180), not " + text;
        return false;
    }
    *latitude = lat;
    *longitude = lng;
    return true;
}

int LauncherOptions::parseWorldOption(int argc, const char* const* argv, int i, LauncherOptions* options,
                                      std::string* error) {
    const std::string_view arg = argv[i];
    if (arg == "--no-app-switching") {
        options->appSwitching = false;
        return 1;
    }
    if (arg != "--installed")
        return 0;
    if (i + 1 >= argc) {
        *error = "--installed needs a value";
        return -1;
    }
    std::vector<std::string> names;
    if (!PhoneWorld::parseInstalledList(argv[i + 1], &names, error))
        return -1;
    options->installed = std::move(names);
    return 2;
}

std::optional<LauncherOptions> LauncherOptions::parse(int argc, const char* const* argv, std::string* error) {
    LauncherOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = std::string(arg) + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string text;
        if (const int taken = parseWorldOption(argc, argv, i, &options, error); taken != 0) {
            if (taken < 0)
                return std::nullopt;
            i += taken - 1;
        } else if (arg == "--journey") {
            if (!value(&options.journey))
                return std::nullopt;
        } else if (arg == "--list-journeys") {
            options.listJourneys = true;
        } else if (arg == "--script") {
            if (!value(&options.scriptFile))
                return std::nullopt;
        } else if (arg == "--service") {
            if (!value(&options.service))
                return std::nullopt;
        } else if (arg == "--screen") {
            if (!value(&text))
                return std::nullopt;
            if (text == "320x480")
                options.screenHeight = 480;
            else if (text == "320x568")
                options.screenHeight = 568;
            else {
                *error = "--screen is 320x480 or 320x568, not " + text;
                return std::nullopt;
            }
        } else if (arg == "--system") {
            if (!value(&options.system))
                return std::nullopt;
            if (options.system != "6.1" && options.system != "7.0") {
                *error = "--system is 6.1 or 7.0, not " + options.system;
                return std::nullopt;
            }
        } else if (arg == "--now") {
            if (!value(&options.now))
                return std::nullopt;
        } else if (arg == "--home") {
            if (!value(&options.home))
                return std::nullopt;
        } else if (arg == "--position") {
            if (!value(&text) || !parsePosition(text, &options.latitude, &options.longitude, error))
                return std::nullopt;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            *error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    if (!options.journey.empty() && !options.scriptFile.empty()) {
        *error = "--journey and --script cannot be used together";
        return std::nullopt;
    }
    return options;
}

} // namespace lirvo::launcher
