#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
class RootViewController;
}

namespace lirvo::explorer {

// The hotel search the home form sends asks for what the form shows when 查询 is pressed: the
// check-in and check-out days as the date row shows them (month and day), the keyword typed or
// picked (sent as "key" or "hotelname" unless a place or hotel of the list is named by its id),
// the price band ("￥150-300", "￥500及以上": minprice and maxprice) or as many star classes as the row
// names ("rank"), and hotels of the city the form shows (every hotel of an accepted first page the
// service answered alone names that city). Read from the screen before the press and from the booking
// stand-in's log after it.
class SearchFormQueryInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // The form as it shows.
    struct Form {
        std::string city;
        std::string checkinMonth, checkinDay, checkoutMonth, checkoutDay; // "05月", "01"
        std::string keywordTitle, keyword;                                // "酒店位置" or "酒店名称"
        std::string priceTitle, price;                                    // "酒店价格" or "酒店星级"
    };
    static Form formOf(RootViewController& form);
    // Why the first page `sent` does not ask for what `form` showed, if it does not.
    static std::optional<std::string> queryDiffers(const Form& form, const booking::LoggedRequest& sent);

    void beforeStep(const std::string& line);
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    std::optional<Form> m_form; // the form on show before a press of 查询
    std::size_t m_seenUpTo{0};
};

} // namespace lirvo::explorer
