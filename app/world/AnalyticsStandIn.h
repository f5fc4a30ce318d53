#pragma once

#include "usagestats/Collector.h"

#include <string>
#include <vector>

namespace lirvo::world {

// The usage-analytics collector beside the booking stand-in: two loopback
// servers (its first and second host) that every analytics host setting
// points at, and the launcher's printing of what reached them and of what the
// app keeps for its next upload.
class AnalyticsStandIn final {
public:
    bool start(std::string* error);
    usagestats::Collector& host(int number) { return number == 1 ? m_first : m_second; }

    // The requests that arrived since the last call, decoded, one or more
    // lines each.
    std::vector<std::string> takeNewLines();
    // The app's records not yet sent and its job file, decoded.
    static std::vector<std::string> recordLines();
    // A step of the launcher's own: "collector fail|drop|hold|release|reply JSON ...".
    bool command(const std::vector<std::string>& words, const std::string& rest,
                 std::vector<std::string>* notes, std::string* error);

private:
    usagestats::Collector m_first;
    usagestats::Collector m_second;
};

} // namespace lirvo::world
