#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace ui {
class Popup;
}

namespace lirvo::explorer {

// When a list on show is judged: once its own reads, and the changes it shows, have ended. None of
// their paths is in flight or waits out the busy hold, and no alert is up that came up while one of
// them was under way (sent before the step ended, answered in it, or logged by the service in it): such
// an alert may be the outcome the list shows only once it goes. Requests of other paths (pictures,
// banners, the activity read) and the alerts that came up with none of the list's calls under way (of
// another call, a pushed message) do not hold a list back, so a walk that leaves right after a change
// cannot take a wrong row away unjudged.
class ListGate final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;

    // The lists the checks compare with what they show.
    enum class List {
        kGuests,         // the user centre's frequent guests and the booking form's picker
        kOrders,         // the order list's tabs
        kComments,       // my comments' tabs
        kFavourites,     // the favourites tab (the app's own store: it reads nothing of the service)
        kFrequentHotels, // 常住酒店
        kPagedLists,     // the camera tab's stays, the photo albums and their walls, the message
                         // centre's activities and the recommended apps
        kSuggestions,    // the keyword screens' suggestions for the word typed
    };
    // The paths of a list's own reads and of the changes it shows.
    static std::span<const char* const> ownPaths(List list);
    // The address paths of the app's requests in flight now (the service's calls, pictures, a pass
    // download) and of its GETs waiting out the busy hold, one for each.
    static std::vector<std::string> pathsBusyNow();

    void setRequests(Requests requests) { m_requests = std::move(requests); }
    // After every step, before the lists are judged: the paths busy at its end (`pathsBusyNow`), and
    // the alerts that came up in it with the calls under way then.
    void afterStep(const std::vector<std::string>& pathsBusy);
    // Whether `list` is judged after the step.
    bool judged(List list) const;

private:
    // Whether one of `list`'s own paths is among `paths` (a path that cannot be named counts as any).
    static bool ownAmong(List list, const std::set<std::string>& paths);

    Requests m_requests;
    std::set<std::string> m_busy;
    // By own path, the log's newest sequence seen.
    std::map<std::string, std::size_t> m_seenUpTo;
    // The alerts up, each with the paths under way in the step it came up.
    struct Raised {
        std::weak_ptr<ui::Popup> popup;
        std::set<std::string> underWay;
    };
    std::vector<Raised> m_raised;
};

} // namespace lirvo::explorer
