#pragma once

#include <string>

namespace lirvo {

// A stay's two dates taken apart for labels: year, month, day, week day and
// the whole "yyyy-MM-dd" text of the start and of the end. Kept with the
// calendar; no screen fills it yet.
struct DateLabelItem {
    std::string stratyears;
    std::string stratmonths;
    std::string stratdays;
    std::string stratweeks;
    std::string stratYMD;
    std::string endyears;
    std::string endmonths;
    std::string enddays;
    std::string endweeks;
    std::string endYMD;
};

} // namespace lirvo
