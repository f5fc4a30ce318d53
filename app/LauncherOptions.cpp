/*
 * Turns the command line into a LauncherOptions value or a single error message. parse() walks the
 * arguments from left to right, offers each one to parseWorldOption() first and checks values as
 * it meets them, with isClockTime() and parsePosition() for the two structured ones. Rules on
 * options that need or exclude each other wait until the walk is over, so the order they are typed
 * in does not matter. The first problem ends the parse. File names and addresses are stored here,
 * not opened or contacted.
 */
#include "LauncherOptions.h"

#include "PhoneWorld.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string_view>

namespace lirvo::launcher {

// Written by hand and not built from the tables of LauncherHelp.cpp, so a changed option means a
// change in both places.
const char* LauncherOptions::usage() {
    return "usage: lirvo [--journey NAME | --script FILE] [--list-journeys] [--service URL]\n"
           "             [--rooms-service URL]\n"
           "             [--screen 320x480|320x568] [--system 6.1|7.0] [--now \"yyyy-MM-dd HH:mm\"]\n"
           "             [--home DIR] [--log] [--installed NAME,...|none] [--no-app-switching]\n"
           "             [--position LAT,LNG]\n"
           "       lirvo --explore SEED [--steps N] [--shrink] | --script FILE --check\n"
           "lirvo --help lists the options, the step commands and the exit codes.\n";
}

// Accepts a real calendar minute in exactly this shape. The pattern has to match the whole text,
// so each part is two or four digits by the time it is read and std::stoi can neither throw nor
// overflow.
bool LauncherOptions::isClockTime(const std::string& text) {
    static const std::regex pattern("([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2})");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return false;
    const int year = std::stoi(match[1]);
    const int month = std::stoi(match[2]);
    const int day = std::stoi(match[3]);
    const int hour = std::stoi(match[4]);
    const int minute = std::stoi(match[5]);
    // The month must be checked before it indexes kDays. Hour and minute need no lower bound,
    // because the pattern lets no sign through.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || hour > 23 || minute > 59)
        return false;
    // Centuries are leap years only when 400 divides them: 2000 has a 29 February and 2100 has
    // none.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Fills the two outputs only after both numbers have passed, so a failure leaves the caller's
// position as it was and sets only the error.
bool LauncherOptions::parsePosition(const std::string& text, double* latitude, double* longitude,
                                    std::string* error) {
    // std::strtod skips leading blanks, so spaces and tabs are looked for first, and it stops at
    // the first character it cannot use, so the end pointer must reach the end of the part:
    // "31.2x" fails. It also reads "nan" and "inf"; without the isfinite test a NaN would pass the
    // range checks, since every comparison with it is false.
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

// Returns how many arguments were used: 0 when the option is not one of its own, 1 for a bare
// switch, 2 for an option with its value, -1 when the value is missing or refused.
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
    // Parsed into a local list first, so a refused value leaves options->installed alone. A second
    // --installed replaces the first list and does not add to it.
    std::vector<std::string> names;
    if (!PhoneWorld::parseInstalledList(argv[i + 1], &names, error))
        return -1;
    options->installed = std::move(names);
    return 2;
}

std::optional<LauncherOptions> LauncherOptions::parse(int argc, const char* const* argv, std::string* error) {
    LauncherOptions options;
    // --steps has a default, so the step count alone cannot tell whether the option was typed; the
    // check after the loop needs to know.
    bool stepsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument whatever it looks like, leading dashes included, and moves i
        // past it so the loop does not read it again as an option.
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
            // The loop's own ++i covers the option itself: `--installed LIST` gives 2, so i moves
            // by 1 here and by 1 there.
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
            static const std::regex address("https?://[^/?#\\s]+(/[^\\s]*)?");
            if (!std::regex_match(options.service, address)) {
                *error = "--service is the service's address, http://HOST[:PORT], not " + options.service;
                return std::nullopt;
            }
        } else if (arg == "--rooms-service") {
            if (!value(&options.roomsService))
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
            if (!isClockTime(options.now)) {
                *error = "--now is \"yyyy-MM-dd HH:mm\" (Asia/Shanghai), a day from " +
                         std::to_string(kFirstYear) + " to " + std::to_string(kLastYear) + ", not \"" +
                         options.now + "\"";
                return std::nullopt;
            }
        } else if (arg == "--home") {
            if (!value(&options.home))
                return std::nullopt;
            // DIR/ is DIR: the phone's folder goes beside the home either way.
            while (options.home.size() > 1 && options.home.back() == '/')
                options.home.pop_back();
        } else if (arg == "--position") {
            if (!value(&text) || !parsePosition(text, &options.latitude, &options.longitude, error))
                return std::nullopt;
        } else if (arg == "--explore" || arg == "--steps") {
            if (!value(&text))
                return std::nullopt;
            char* end = nullptr;
            // A successful std::strtoull leaves errno untouched, so an old error would look like
            // an overflow if it were not cleared. A minus sign is refused by its character,
            // because the call would turn "-1" into the largest unsigned value instead of failing.
            errno = 0;
            const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 ||
                (arg == "--steps" && (number < 1 || number > 1000000))) {
                *error = std::string(arg) +
                         (arg == "--steps" ? " takes 1 to 1000000 steps, not "
                                           : " takes a seed (a whole number), not ") +
                         text;
                return std::nullopt;
            }
            if (arg == "--explore") {
                options.exploreSeed = number;
            } else {
                // The range check above holds the number to 1000000, so it fits an int.
                options.exploreSteps = static_cast<int>(number);
                stepsGiven = true;
            }
        } else if (arg == "--shrink") {
            options.shrink = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--help" || arg == "-h") {
            // Does not stop the walk: a bad option after --help still makes the parse fail.
            options.help = true;
        } else {
            *error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    if (options.exploreSeed && (!options.journey.empty() || !options.scriptFile.empty())) {
        *error = "--explore walks from a fresh home: no --journey or --script with it";
        return std::nullopt;
    }
    if (stepsGiven && !options.exploreSeed) {
        *error = "--steps sets the length of the walk of --explore SEED";
        return std::nullopt;
    }
    if (options.shrink && !options.exploreSeed) {
        *error = "--shrink shortens the walk of --explore SEED";
        return std::nullopt;
    }
    // Since --script cannot go with --explore, this also rules out --check with --explore.
    if (options.check && options.scriptFile.empty()) {
        *error = "--check checks the steps of a --script FILE";
        return std::nullopt;
    }
    if (!options.journey.empty() && !options.scriptFile.empty()) {
        *error = "--journey and --script cannot be used together";
        return std::nullopt;
    }
    return options;
}

} // namespace lirvo::launcher
