#pragma once

#include <string>
#include <vector>

namespace lirvo::launcher {

// What a journey's steps rely on. A run with another home, screen or clock
// either suits a journey (it was tried that way and adapts) or is refused
// before anything runs, naming what the journey needs.
struct JourneyNeeds {
    bool freshHome{true};     // an empty home: the guide, no login, no saved searches
    bool defaultScreen{true}; // 320x568: its taps at points and rows in view
    bool defaultClock{true};  // --now 2013-05-01 09:00: the calendar's days, the service's dates
    // With another clock: the first day of a month, as the calendar's day numbers it taps need.
    bool firstOfMonth{false};
    bool defaultSystem{false};    // --system 7.0: taps at the points of system 7's layout
    bool defaultInstalled{false}; // the peer apps installed by default (no --installed)
    // It changes the service (books, uploads, adds a guest): against a --service kept running,
    // a second run meets what the first left (a room booked out, a guest already there), so it
    // expects a fresh service, and its failure there says so.
    bool freshService{false};
    // It signs in as the booking stand-in's members (10012345601 and the others), taps its hotels,
    // rooms, plans or telephone numbers, or needs its orders: against a service with other data
    // it fails part-way. Told (in --list-journeys and with a failure), never refused: a service
    // may well hold the same data.
    bool sampleData{false};
};

// A named road through the app: the commands a user would type at the
// prompt, run one step after another once the app has launched.
struct Journey {
    std::string name;
    std::string summary;
    std::vector<std::string> commands;
    // Steps on the phone's home before the app first launches (remember-login).
    std::vector<std::string> beforeLaunch{};
    JourneyNeeds needs{};
    // What of the service its steps change (kept, or taken back again by a later step) and what of
    // it they lean on, each named starting with its kind (one of kServiceKinds) and then its owner:
    // "the guest 周婷 of member 10012345601", "the rooms of plan 4 of hotel 1". A journey whose
    // failure meets what an earlier run leaves names the journeys whose changes are among what it
    // leans on, of the kind the failure shows.
    std::vector<std::string> changes{};
    std::vector<std::string> leansOn{};
};

// The kinds of what a journey changes on the service, as their names start: the guests a member
// adds, the rooms of a plan a booking takes, a member's stay photos, a member's reviews.
inline constexpr const char* kServiceKinds[] = {"the guest ", "the rooms of ", "the stay photos of ",
                                                "the reviews of "};

class Journeys final {
public:
    Journeys() = delete;

    // The journey run when none is named: the whole road as far as it is built.
    static constexpr const char* kDefaultJourney = "road";

    static const std::vector<Journey>& all();
    // nullptr when there is none of that name.
    static const Journey* find(const std::string& name);
};

} // namespace lirvo::launcher
