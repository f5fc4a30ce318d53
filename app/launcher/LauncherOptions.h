#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lirvo::launcher {

struct LauncherOptions;

// One option of the command line: its name, the value it takes, its help and
// what sets it. The parser reads the table, and the help and the usage print it.
struct OptionEntry {
    const char* name;    // "--screen"
    const char* alias;   // another spelling ("-h"); nullptr for none
    const char* value;   // what follows it, for the help ("320x480 | 320x568"); "" for no value
    const char* meaning; // the help's line
    // Sets the option from its value ("" for an option without one); false with the reason in `error`.
    bool (*set)(LauncherOptions& options, const std::string& value, std::string* error);
};

// What `lirvo` is asked to do, from its command line.
struct LauncherOptions {
    static constexpr double kDefaultLatitude = 39.9042;
    static constexpr double kDefaultLongitude = 116.4074;
    static constexpr int kScreenWidth = 320; // points, either screen
    static constexpr int kDefaultScreenHeight = 568;
    static constexpr const char* kDefaultNow = "2013-05-01 09:00";
    // The years --now may name: the manual clock counts nanoseconds since 1970
    // in 64 bits, which run out in April 2262, and the app schedules timers
    // months ahead: the clock stays before 2261 (kClockEnd).
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 2260;
    // The clock's end as --now reads the time, in Asia/Shanghai (eight hours before it is in UTC):
    // 2261-01-01 00:00 there, seconds since 1970.
    static constexpr double kClockEnd = 9183110400 - 8 * 3600;

    std::string journey; // empty: the default journey (unless a script is given)
    bool listJourneys{false};
    std::string scriptFile;                 // commands to run instead of a journey
    std::string service;                    // a running stand-in's address; empty: one in this process
    std::string roomsService;               // the room-price host's address; empty: the service's
    int screenHeight{kDefaultScreenHeight}; // points: 480 or 568 (320 wide)
    static constexpr const char* kDefaultSystem = "7.0";
    std::string system{kDefaultSystem}; // "6.1" or "7.0"
    std::string now{kDefaultNow};       // Asia/Shanghai
    std::string home;                   // kept app home; empty: a fresh one for the run
    // Where the phone is (degrees): by default the centre of the booking
    // stand-in's first city (北京, "0101"), so a nearby search finds hotels.
    double latitude{kDefaultLatitude};
    double longitude{kDefaultLongitude};
    bool log{false}; // the app's log lines on standard error
    // A request still unanswered after this long (real time) ends the run (tests shorten it).
    double requestLimitSeconds{10};
    bool help{false};
    // The phone's other applications: peer apps installed at the start (their
    // names; empty: every peer built so far) and whether opening another
    // app's URL sends the client to the background.
    std::optional<std::vector<std::string>> installed;
    bool appSwitching{true};
    // The explorer (Explorer.h): a seeded random walk with the app's
    // invariants checked after every step; --check checks them on a script.
    std::optional<unsigned long long> exploreSeed;
    int exploreSteps{500};
    bool shrink{false};
    bool check{false};

    // Every option, in the order the help lists them.
    static const std::vector<OptionEntry>& table();
    // The options of the arguments; nullopt with the reason in `error`.
    static std::optional<LauncherOptions> parse(int argc, const char* const* argv, std::string* error);
    // The short synopsis printed after a bad option (--help prints LauncherHelp::full()).
    static const char* usage();
    // Whether TEXT is a "yyyy-MM-dd HH:mm" the clock can hold (a real day, kFirstYear to kLastYear).
    static bool isClockTime(const std::string& text);

    // "LAT,LNG" in degrees, each within its range; false with the reason in `error`.
    static bool parsePosition(const std::string& text, double* latitude, double* longitude,
                              std::string* error);

    // Whether --steps was given (it goes with --explore only).
    bool stepsGiven{false};
};

} // namespace lirvo::launcher
