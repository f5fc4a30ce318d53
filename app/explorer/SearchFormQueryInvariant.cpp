/*
 * Holds the home form's hotel search to what the form showed when its search button was pressed.
 * beforeStep copies the form's texts and notes the highest search sequence logged so far;
 * afterStep takes the first newer first-page request and hands both to queryDiffers. The two must
 * run in that order around one step, since they share the form copy and the sequence mark. A step
 * that doesn't press the button leaves no copy, so nothing is judged after it.
 */
#include "explorer/SearchFormQueryInvariant.h"

#include "explorer/HotelListRowsInvariant.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "search/RootViewController.h"
#include "shell/MyDateLabel.h"
#include "shell/MyHomeButton.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

std::string labelText(const std::shared_ptr<ui::Label>& label) {
    return label ? label->text() : std::string();
}

// "2013-05-01" as the date row shows it: the month with 月 and the day, two figures each.
std::pair<std::string, std::string> shownDay(const std::string& day) {
    // Any other shape gives two empty texts, which match no day the row shows, so a missing or
    // malformed date counts as a difference.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-')
        return {};
    return {day.substr(5, 2) + "月", day.substr(8, 2)};
}

// What follows a text's lead ("￥500及以上" after "￥"), or none when it does not start with it.
std::optional<std::string> after(const std::string& text, const std::string& lead) {
    // Searching backwards from position 0 can only match at the very start, so a lead further in
    // doesn't count.
    if (text.rfind(lead, 0) != 0)
        return std::nullopt;
    return text.substr(lead.size());
}

} // namespace

SearchFormQueryInvariant::Form SearchFormQueryInvariant::formOf(RootViewController& form) {
    Form shown;
    shown.city = labelText(form.cityButton().valueLabel());
    // With another kind of date view the four date texts stay empty, and queryDiffers then skips
    // both days.
    if (auto dates = std::dynamic_pointer_cast<MyDateLabel>(form.dateButton().dateLabel())) {
        shown.checkinMonth = dates->monthLabel1().text();
        shown.checkinDay = dates->dayLabel1().text();
        shown.checkoutMonth = dates->monthLabel2().text();
        shown.checkoutDay = dates->dayLabel2().text();
    }
    shown.keywordTitle = form.nameButton().titleLabel().text();
    shown.keyword = labelText(form.nameButton().valueLabel());
    shown.priceTitle = form.priceButton().titleLabel().text();
    shown.price = labelText(form.priceButton().valueLabel());
    return shown;
}

// Checks run in the order days, keyword, price or stars, city, and the first mismatch is the one
// reported. Apart from the days, a part whose parameter the request lacks isn't judged.
std::optional<std::string> SearchFormQueryInvariant::queryDiffers(const Form& form,
                                                                  const booking::LoggedRequest& sent) {
    const auto differ = [](const std::string& what, const std::string& shown, const std::string& asked) {
        return std::optional<std::string>("the search form showed " + what + " \"" + shown +
                                          "\" and its first page asked for \"" + asked + "\"");
    };
    // The days, as the row shows them (an empty row shows none).
    for (const auto& [param, month, day] : {std::tuple{"tm1", form.checkinMonth, form.checkinDay},
                                            std::tuple{"tm2", form.checkoutMonth, form.checkoutDay}}) {
        // Only a wholly empty row is skipped; a month without a day is still compared.
        if (month.empty() && day.empty())
            continue;
        const std::pair<std::string, std::string> asked = shownDay(sent.param(param));
        if (asked.first != month || asked.second != day)
            return differ(std::string(param) == "tm1" ? "the check-in" : "the check-out", month + day,
                          sent.param(param));
    }
    // The keyword, unless a place or hotel of the lists is sent by its id.
    const bool byWord = sent.has("key") || sent.has("hotelname");
    // "key" wins when both names are sent.
    const std::string word = sent.has("key") ? sent.param("key") : sent.param("hotelname");
    if (byWord && word != form.keyword)
        return differ("the keyword", form.keyword, word);
    // The price band or the star classes.
    if (form.priceTitle == "酒店价格" && sent.has("minprice")) {
        const std::string low = sent.param("minprice");
        const std::string high = sent.param("maxprice");
        std::string band;
        // The shown text picks the form the band is rebuilt in: "￥500及以上" with minprice=500 gives
        // "￥500及以上", while minprice=150 and maxprice=300 give "￥150-300".
        if (const std::optional<std::string> open = after(form.price, "￥");
            open && open->ends_with("及以上"))
            band = "￥" + low + "及以上";
        else if (form.price != "不限")
            band = "￥" + low + "-" + high;
        else
            band = "不限";
        // An open end travels as maxprice=5000, and 不限 as 0 to 5000. The label shows neither
        // bound, so they're checked here.
        const bool same = band == "不限"
                              ? low == "0" && high == "5000"
                              : band == form.price && (!band.ends_with("及以上") || high == "5000");
        if (!same)
            return differ("the price band", form.price, "minprice=" + low + " maxprice=" + high);
    }
    if (form.priceTitle == "酒店星级" && sent.has("rank") && !form.price.empty()) {
        const std::string rank = sent.param("rank");
        // Classes are counted by separators: two slashes in the label mean three classes, matched
        // by two commas in "rank". A label holding "..." is not judged, as its slashes needn't
        // give the full count.
        const auto classes =
            static_cast<std::size_t>(std::count(form.price.begin(), form.price.end(), '/')) + 1;
        const auto asked = static_cast<std::size_t>(std::count(rank.begin(), rank.end(), ',')) + 1;
        if (form.price.find("...") == std::string::npos && classes != asked)
            return differ("the star classes", form.price, "rank=" + rank);
    }
    // The city: every hotel of a first page the service answered alone lies in it.
    if (!form.city.empty() && sent.has("cityid") && sent.scriptMarks.empty()) {
        // Without a readable reply the city goes unjudged, and hotels with no text under
        // "cityname" are passed over.
        if (const std::optional<HotelListRowsInvariant::Reply> reply =
                HotelListRowsInvariant::replyOf(sent)) {
            for (const nlohmann::json& hotel : reply->hotels) {
                if (hotel.is_object() && hotel.contains("cityname") && hotel["cityname"].is_string() &&
                    hotel["cityname"].get<std::string>() != form.city)
                    return differ("the city", form.city,
                                  "cityid=" + sent.param("cityid") + ", whose hotels lie in " +
                                      hotel["cityname"].get<std::string>());
            }
        }
    }
    return std::nullopt;
}

void SearchFormQueryInvariant::beforeStep(const std::string& line) {
    // Dropped first, so a form left from an earlier step can't be judged against this one.
    m_form.reset();
    if (!m_requests || line.find("selSearchButton") == std::string::npos)
        return;
    const auto form = std::dynamic_pointer_cast<RootViewController>(kit::visibleScreen());
    if (!form || !form->isViewLoaded())
        return;
    m_form = formOf(*form);
    // Requests already logged, even those sent since the last press, fall at or below this mark
    // and are ignored afterwards.
    for (const booking::LoggedRequest& request : m_requests(WirePaths::kSearch))
        m_seenUpTo = std::max(m_seenUpTo, request.sequence);
}

std::optional<std::string> SearchFormQueryInvariant::afterStep() {
    if (!m_form)
        return std::nullopt;
    // Taken out before judging, so one press is judged at most once. A form is only ever stored
    // when m_requests is set, which makes the call below valid.
    const Form form = *m_form;
    m_form.reset();
    for (const booking::LoggedRequest& request : m_requests(WirePaths::kSearch)) {
        // A request with no "page" counts as the first page; later pages are passed over.
        if (request.sequence <= m_seenUpTo || (request.has("page") && request.param("page") != "1"))
            continue;
        return queryDiffers(form, request);
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
