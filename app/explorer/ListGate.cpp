#include "explorer/ListGate.h"

#include "core/OperationQueue.h"
#include "core/Url.h"
#include "explorer/WirePaths.h"
#include "foundation/http/HTTPRequest.h"
#include "net/URLConnection.h"
#include "service/ServiceBase.h"
#include "ui/Popup.h"

#include <algorithm>
#include <array>

namespace lirvo::explorer {

namespace {

// The guests' read and their adds, renames and deletes.
constexpr std::array kGuestPaths = {WirePaths::kGuestsRead, WirePaths::kGuestAdd, WirePaths::kGuestModify,
                                    WirePaths::kGuestDelete};
// The tabs' pages, and what a detail opened from the list sends (a cancel, a read again of the
// order) or a booking adds.
constexpr std::array kOrderPaths = {WirePaths::kOrderList, WirePaths::kCancel, WirePaths::kOrderRead,
                                    WirePaths::kBooking};
// The tabs' pages and a comment posted, which takes its stay off the waiting tab.
constexpr std::array kCommentPaths = {WirePaths::kCommentList, WirePaths::kCommentPost};

// The frequent hotels' pages.
constexpr std::array kFrequentHotelPaths = {WirePaths::kFrequentHotels};
// The pages of the lists read a page at a time, and a stay photo sent, which the albums then show.
constexpr std::array kPagedPaths = {WirePaths::kStaysToPhotograph, WirePaths::kPhotographedStays,
                                    WirePaths::kStayPhotos,        WirePaths::kActivities,
                                    WirePaths::kRecommendedApps,   WirePaths::kPhotoUpload};

// The suggestions for a word typed.
constexpr std::array kSuggestionPaths = {WirePaths::kSuggestions};

constexpr ListGate::List kLists[] = {ListGate::List::kGuests,         ListGate::List::kOrders,
                                     ListGate::List::kComments,       ListGate::List::kFavourites,
                                     ListGate::List::kFrequentHotels, ListGate::List::kPagedLists,
                                     ListGate::List::kSuggestions};

std::string pathOf(const std::string& address) {
    const std::optional<core::Url> url = core::Url::parse(address);
    return url ? url->path() : std::string();
}

} // namespace

std::span<const char* const> ListGate::ownPaths(List list) {
    switch (list) {
    case List::kGuests:
        return kGuestPaths;
    case List::kOrders:
        return kOrderPaths;
    case List::kComments:
        return kCommentPaths;
    case List::kFrequentHotels:
        return kFrequentHotelPaths;
    case List::kPagedLists:
        return kPagedPaths;
    case List::kSuggestions:
        return kSuggestionPaths;
    case List::kFavourites:
        break;
    }
    return {};
}

std::vector<std::string> ListGate::pathsBusyNow() {
    std::vector<std::string> paths;
    for (const std::shared_ptr<core::Operation>& operation : HTTPRequest::sharedQueue().operations()) {
        const auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
        const std::optional<core::Url> url = request ? request->url() : std::nullopt;
        paths.push_back(url ? url->path() : std::string());
    }
    for (const std::string& address : net::URLConnection::runningURLs())
        paths.push_back(pathOf(address));
    for (std::string& path : ServiceBase::pathsWaitingOutTheBusyHold())
        paths.push_back(std::move(path));
    return paths;
}

bool ListGate::ownAmong(List list, const std::set<std::string>& paths) {
    const std::span<const char* const> own = ownPaths(list);
    return std::any_of(paths.begin(), paths.end(), [&own](const std::string& path) {
        return (path.empty() && !own.empty()) ||
               std::any_of(own.begin(), own.end(),
                           [&path](const char* each) { return path.ends_with(each); });
    });
}

void ListGate::afterStep(const std::vector<std::string>& pathsBusy) {
    // Under way in the step: busy when it began or when it ended, or answered in it.
    std::set<std::string> underWay = m_busy;
    m_busy = std::set<std::string>(pathsBusy.begin(), pathsBusy.end());
    underWay.insert(m_busy.begin(), m_busy.end());
    if (m_requests) {
        for (const List list : kLists) {
            for (const char* path : ownPaths(list)) {
                std::size_t& seen = m_seenUpTo[path];
                for (const booking::LoggedRequest& request : m_requests(path)) {
                    if (request.sequence <= seen)
                        continue;
                    seen = request.sequence;
                    underWay.insert(path);
                }
            }
        }
    }
    std::erase_if(m_raised, [](const Raised& raised) { return raised.popup.expired(); });
    for (const std::shared_ptr<ui::Popup>& popup : ui::Popup::openPopups()) {
        if (std::none_of(m_raised.begin(), m_raised.end(),
                         [&popup](const Raised& raised) { return raised.popup.lock() == popup; }))
            m_raised.push_back({popup, underWay});
    }
}

bool ListGate::judged(List list) const {
    if (ownAmong(list, m_busy))
        return false;
    return std::none_of(m_raised.begin(), m_raised.end(), [list](const Raised& raised) {
        return !raised.popup.expired() && ownAmong(list, raised.underWay);
    });
}

} // namespace lirvo::explorer
