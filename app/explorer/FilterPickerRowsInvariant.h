#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/AnsweredReplies.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
class DiBiaoShangQuanViewController;
class JiuDianPinPaiViewController;
} // namespace lirvo

namespace lirvo::explorer {

// The filter's pickers list what the service gave for the kind on show: each row of the 商圈地标
// picker names the area an areas reply for that kind gave at the row's own place, each row of the
// 酒店品牌 picker the brand a brands reply for that category gave (an entry that is no object left
// out), as the pickers write a long name: its first eight characters and "...". Read from the
// booking stand-in's log, as the replies left, on the check's own terms; any accepted reply for the
// kind may be the rows', so a row naming another area or brand breaks. A name the reply gives in a
// form the check does not read on its own is not compared.
class FilterPickerRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // An accepted reply: the kind it was asked for ("type") and its entries' names in order (none for
    // a name that is no text).
    struct Reply {
        std::string kind;
        std::vector<std::optional<std::string>> names;
    };
    static std::optional<Reply> replyOf(const booking::LoggedRequest& request);
    // Whether a row's text shows `name`: the name itself, or its head and "...".
    static bool showsName(const std::string& shown, const std::string& name);

    // Why a row of the area picker on show names no area of `replies` at its place, if one does not.
    static std::optional<std::string> areasDiffer(DiBiaoShangQuanViewController& picker,
                                                  const std::vector<Reply>& replies);
    // Why a row of the brand picker on show names no brand of `replies` at its place, if one does not.
    static std::optional<std::string> brandsDiffer(JiuDianPinPaiViewController& picker,
                                                   const std::vector<Reply>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    AnsweredReplies<Reply> m_areas;
    AnsweredReplies<Reply> m_brands;
};

} // namespace lirvo::explorer
