#pragma once

#include "booking/LoggedRequest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
class MyChangZhuHotelViewController;
}

namespace lirvo::explorer {

// The hotels the member stayed in (常住酒店) show, row by row, the hotels of the pages the list took:
// the first page the user centre read for the member (the newest one asked for: the list opens with
// its answer), then each further page the list asked for after it, in order. Each row on screen shows
// the name, star class, score, price and cash back of the entry at its place (`HotelRowReading`), and,
// once nothing is in flight, the list holds as many rows as those pages gave. The pages are read from
// the booking stand-in's log, as their answers left, on the check's own terms: a page that failed,
// was refused or lies past the last adds nothing; a page held or delayed, one the check cannot read,
// or one still unanswered ends what the check can tell (the rows before it are still compared).
class FrequentHotelRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // The entries the list of member `userid` took, in order, and whether they are all it took (every
    // page since the first read on the check's terms).
    struct Taken {
        std::vector<nlohmann::json> entries;
        bool whole{true};
    };
    static std::optional<Taken> pagesTaken(const Requests& requests, const std::string& userid);

    // Why the frequent hotels on show differ from the pages they took, if they do (`busy`: a page may
    // still be on its way, so fewer rows than the pages gave are no fault).
    static std::optional<std::string> rowsDiffer(MyChangZhuHotelViewController& screen,
                                                 const Requests& requests, bool busy);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep(bool busy);

private:
    Requests m_requests;
};

} // namespace lirvo::explorer
