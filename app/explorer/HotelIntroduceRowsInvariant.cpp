/*
 * Compares the hotel introduction on show with the logged replies for the same hotel and words the
 * first mismatch found as a text. afterStep takes the visible screen and hands the request log to
 * m_replies together with replyOf, which reduces a log entry to a Reply. rowsDiffer then keeps the
 * replies of the screen's hotel and judges the facilities before the traffic lines, leaving the
 * comparison of one line with one entry to lineDiffers. A result without a value means that
 * nothing is reported, either because the screen agrees or because there was nothing to compare.
 * Until setRequests has supplied a log source, afterStep compares nothing.
 */
#include "explorer/HotelIntroduceRowsInvariant.h"

#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/ScreenTextScan.h"
#include "explorer/WirePaths.h"
#include "hotel/HotelIntroduceViewController.h"
#include "hotel/IntroductView.h"
#include "hotel/IntroductViewCell.h"
#include "launcher/KitDriver.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextView.h"

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// A plain amount a traffic line gives as a text; none for anything else.
std::optional<std::string> trafficAmount(const nlohmann::json& line, const char* key) {
    const std::optional<std::string> text = HotelRowReading::textOf(line, key);
    if (!text || !ScreenTextScan::isAmount(*text) || text->size() > 12)
        return std::nullopt;
    return text;
}

// Whether a traffic line's value is given in a form the check reads: a text, or nothing.
bool readable(const nlohmann::json& line, const char* key) {
    return !line.contains(key) || line[key].is_null() || line[key].is_string();
}

// Checks place, distance and taxi text in that order and returns the first difference, so a line
// with several wrong fields is reported by one of them.
std::optional<std::string> lineDiffers(IntroductView& shown, const nlohmann::json& line) {
    const auto differ = [](const char* field, const std::string& seen, const std::string& given) {
        return std::optional<std::string>("the " + std::string(field) + " " + HotelRowReading::quoted(seen) +
                                          " where the reply gives " + HotelRowReading::quoted(given));
    };
    if (const std::optional<std::string> name = HotelRowReading::textOf(line, "traffic_name");
        name && *name != shown.titleLabel().text())
        return differ("place", shown.titleLabel().text(), *name);
    // An absent or null distance expects an empty label, while "2.3" expects "2.3公里". A text that
    // isAmount refuses passes readable but gives no amount, so the inner condition leaves it out
    // instead of demanding an empty label.
    if (readable(line, "distance_km")) {
        const std::optional<std::string> distance = trafficAmount(line, "distance_km");
        const std::string expected = distance ? *distance + "公里" : std::string();
        if ((distance || !line.contains("distance_km") || line["distance_km"].is_null()) &&
            expected != shown.valueLabel().text())
            return differ("distance", shown.valueLabel().text(), expected);
    }
    const std::optional<std::string> minutes = trafficAmount(line, "time_minute");
    const std::optional<std::string> fare = trafficAmount(line, "dayPrice_yuan");
    // The sentence needs both amounts: with minutes "10" but no usable fare, the detail text is
    // not judged.
    if (minutes && fare) {
        const std::string expected = "搭乘出租车约" + *minutes + "分钟可到达，费用约" + *fare + "元";
        if (expected != shown.detailView().text())
            return differ("taxi", shown.detailView().text(), expected);
    }
    return std::nullopt;
}

} // namespace

std::optional<HotelIntroduceRowsInvariant::Reply>
HotelIntroduceRowsInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_object())
        return std::nullopt;
    const nlohmann::json& result = *accepted;
    Reply read;
    read.hotel = request.param("hid");
    // A missing key reads as an empty list, which can be compared, whereas null or another
    // non-array leaves facilities without a value, meaning unknown. The contains test comes first
    // because operator[] on a const json object must not be given a missing key.
    if (!result.contains("services") || result["services"].is_array()) {
        read.facilities.emplace();
        if (result.contains("services")) {
            for (const nlohmann::json& facility : result["services"]) {
                if (facility.is_string() &&
                    facility.get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos)
                    read.facilities->push_back(facility.get<std::string>());
            }
        }
    }
    if (result.contains("traffics") && result["traffics"].is_array()) {
        // Dropping non-objects closes the gaps, so an index counts objects: from [A, 5, B] line B
        // lands at index 1, which rowsDiffer compares with the second row.
        for (const nlohmann::json& line : result["traffics"])
            if (line.is_object())
                read.traffics.push_back(line);
    }
    return read;
}

std::optional<std::string> HotelIntroduceRowsInvariant::rowsDiffer(HotelIntroduceViewController& screen,
                                                                   const std::vector<Reply>& replies) {
    const std::shared_ptr<ui::TableView>& table = screen.introductTableView();
    if (!screen.isViewLoaded() || !table)
        return std::nullopt;
    std::vector<const Reply*> own;
    for (const Reply& reply : replies)
        if (reply.hotel == screen.hotelId())
            own.push_back(&reply);
    if (own.empty())
        return std::nullopt;
    // The facilities on show (the labels of the first row, when it shows) are those of one reply.
    std::vector<std::string> facilities;
    // When the screen holds no services, section 0 is skipped, so a label it shows then is not
    // taken for a facility.
    for (const ui::IndexPath& path : table->indexPathsForVisibleRows()) {
        if (path.section != 0 || screen.hotelServices().empty())
            continue;
        if (const std::shared_ptr<ui::TableViewCell> cell = table->cellForRowAtIndexPath(path)) {
            for (const auto& view : cell->contentView().subviews())
                if (const auto label = std::dynamic_pointer_cast<ui::Label>(view))
                    facilities.push_back(label->text());
        }
    }
    if (!facilities.empty()) {
        bool matched = false;
        bool told = false;
        for (const Reply* reply : own) {
            told = told || reply->facilities.has_value();
            // A reply whose facilities could not be read counts as a match, because it may be the
            // one on show. Otherwise the whole list must be equal, order included.
            matched = matched || !reply->facilities || *reply->facilities == facilities;
        }
        if (told && !matched)
            return "the hotel's introduction lists the facilities " + ListStateInvariant::listed(facilities) +
                   ", which no reply for the hotel gives";
    }
    const std::size_t lines = screen.hotelTraffic().size();
    for (const ui::IndexPath& path : table->indexPathsForVisibleRows()) {
        const auto row = static_cast<std::size_t>(path.row);
        // The cast above turns a negative row into a huge number; testing path.row itself discards
        // it before row serves as an index.
        if (path.section != 1 || path.row < 0 || row >= lines)
            continue;
        const auto cell = std::dynamic_pointer_cast<IntroductViewCell>(table->cellForRowAtIndexPath(path));
        if (!cell)
            continue;
        std::optional<std::string> difference;
        bool matched = false;
        // One agreeing reply is enough, and each line may agree with a different one. Replies with
        // too few lines are skipped, so if none reaches this row there is no difference and
        // nothing is reported. Otherwise the message quotes the first difference found.
        for (const Reply* reply : own) {
            if (row >= reply->traffics.size())
                continue;
            const std::optional<std::string> differs =
                lineDiffers(cell->introductView(), reply->traffics[row]);
            matched = !differs;
            if (matched)
                break;
            if (!difference)
                difference = differs;
        }
        if (!matched && difference)
            return "the hotel's introduction's traffic line " + std::to_string(row + 1) + " (" +
                   cell->introductView().titleLabel().text() + ") shows " + *difference;
    }
    return std::nullopt;
}

std::optional<std::string> HotelIntroduceRowsInvariant::afterStep() {
    const auto screen = std::dynamic_pointer_cast<HotelIntroduceViewController>(kit::visibleScreen());
    if (!screen || !m_requests)
        return std::nullopt;
    const std::vector<Reply>& replies = m_replies.take(m_requests(WirePaths::kHotelInfo), replyOf);
    return rowsDiffer(*screen, replies);
}

} // namespace lirvo::explorer
