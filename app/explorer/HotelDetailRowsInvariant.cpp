/*
 * Checks the plan rows of the hotel detail against the room replies logged for that hotel. replyOf
 * flattens rooms and their plans into one list in row order and works out the nights from the
 * requested dates; rowsDiffer then compares each visible plan row with the entry at its index in
 * the replies for the hotel. One reply that agrees is enough for a row. planRowDiffers rebuilds
 * the text each label should show, including the price a night, and returns the first field that
 * deviates.
 */
#include "explorer/HotelDetailRowsInvariant.h"

#include "core/ValueText.h"
#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/ScreenTextScan.h"
#include "explorer/WirePaths.h"
#include "hotel/DetailViewCell.h"
#include "hotel/HotelDetailViewController.h"
#include "launcher/KitDriver.h"
#include "service/HotelItem.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"
#include "ui/TableView.h"

#include <chrono>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// "2013-05-01" as a day; none for any other text.
std::optional<std::chrono::sys_days> dayOf(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Checked before the conversions below, so std::stoi receives digits only.
    for (std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
    const std::chrono::year_month_day day{
        std::chrono::year{std::stoi(text.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
    // Rejects dates that have the right form but do not exist, such as "2013-02-30".
    if (!day.ok())
        return std::nullopt;
    return std::chrono::sys_days{day};
}

// A whole amount of at most twelve figures, as a text of digits or a whole number.
std::optional<long long> wholeAmountOf(const nlohmann::json& entry, const char* key) {
    // Looked up first because operator[] on a const json object requires the key to exist.
    if (!entry.contains(key))
        return std::nullopt;
    const nlohmann::json& value = entry[key];
    if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() < 1000000000000LL)
        return value.get<long long>();
    if (!value.is_string())
        return std::nullopt;
    const std::string text = value.get<std::string>();
    // Twelve digits fit well within a long long, so std::stoll below cannot overflow; the empty
    // text is refused because it has no number to convert.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// Whether an entry names its plan, as the list needs to book it: any value but none or a blank text.
bool namesPlan(const nlohmann::json& plan) {
    if (!plan.contains("planid") || plan["planid"].is_null())
        return false;
    const nlohmann::json& id = plan["planid"];
    // A number counts as a name too; only a text made up entirely of blanks is refused.
    return !id.is_string() || id.get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos;
}

// Why a row differs from a plan of its room, if it does.
std::optional<std::string> planRowDiffers(DetailViewCell& cell, const nlohmann::json& room,
                                          const nlohmann::json& plan, long long nights) {
    const auto differ = [](const char* field, const std::string& shown, const std::string& given) {
        return std::optional<std::string>("the " + std::string(field) + " " + HotelRowReading::quoted(shown) +
                                          " where the reply gives " + HotelRowReading::quoted(given));
    };
    if (const std::optional<std::string> name = HotelRowReading::textOf(room, "title");
        name && *name != cell.nameLabel().text())
        return differ("room", cell.nameLabel().text(), *name);
    if (const std::optional<std::string> planName = HotelRowReading::textOf(plan, "planname")) {
        const bool areaText = room.contains("area") && room["area"].is_string();
        // An absent or null area means the label shows the plan name alone. An area of another
        // type, such as a number, leaves the label uncompared. With area "25" the expected text is
        // "25平米 " followed by the plan name.
        if (areaText || !room.contains("area") || room["area"].is_null()) {
            const std::string area = areaText ? room["area"].get<std::string>() : std::string();
            const std::string expected = area.empty() ? *planName : area + "平米 " + *planName;
            if (expected != cell.sizeLabel().text())
                return differ("area and plan", cell.sizeLabel().text(), expected);
        }
    }
    if (const std::optional<std::string> left = HotelRowReading::textOf(room, "AvailableAmount");
        left && ScreenTextScan::isAmount(*left) && left->size() <= 12 && *left != cell.surplusLabel().text())
        return differ("rooms left", cell.surplusLabel().text(), *left);
    // An empty price label is not judged, so a row that shows no price does not break the check.
    if (const std::optional<long long> total = wholeAmountOf(plan, "totalprice");
        total && !cell.priceLabel().text().empty()) {
        // The nightly price is rounded up: 500 for 3 nights gives 166 with 2 left over, so 167 is
        // expected, while 600 gives exactly 200. `nights` has to be at least 1, which replyOf
        // ensures.
        const long long nightly = *total / nights + (*total % nights != 0 ? 1 : 0);
        if (std::to_string(nightly) != cell.priceLabel().text())
            return differ("price a night", cell.priceLabel().text(),
                          std::to_string(*total) + " for " + std::to_string(nights) + " nights");
    }
    // Compared only when the reply gives it as text, because that text is repeated unchanged after
    // the currency sign.
    if (const std::optional<long long> back = wholeAmountOf(plan, "jiangjin");
        back && plan["jiangjin"].is_string()) {
        // "50" expects "¥50" and "0" expects nothing. A hidden view is read as an empty text, so a
        // zero amount agrees with a hidden view as well as with an empty one.
        const std::string expected = *back >= 1 ? "¥" + plan["jiangjin"].get<std::string>() : std::string();
        const std::string shown = cell.backView().isHidden() ? std::string() : cell.backView().text();
        if (shown != expected)
            return differ("cash back", shown, expected);
    }
    return std::nullopt;
}

} // namespace

std::optional<HotelDetailRowsInvariant::Reply>
HotelDetailRowsInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_object() || !accepted->contains("rooms") ||
        !(*accepted)["rooms"].is_array())
        return std::nullopt;
    // Without both dates the nights are unknown and no nightly price could be derived, so the
    // whole reply is left out.
    const std::optional<std::chrono::sys_days> in = dayOf(request.param("tm1"));
    const std::optional<std::chrono::sys_days> out = dayOf(request.param("tm2"));
    if (!in || !out)
        return std::nullopt;
    Reply read;
    read.hotel = request.param("hid");
    // From 2013-05-01 to 2013-05-04 is 3 nights. Equal or reversed dates count as 1, which keeps
    // the later division valid.
    read.nights = std::max<long long>(1, (*out - *in).count());
    for (const nlohmann::json& room : (*accepted)["rooms"]) {
        if (!room.is_object() || !room.contains("plans") || !room["plans"].is_array())
            continue;
        // A room with two plans followed by a room with one gives entries 0, 1 and 2, and each
        // carries its own room. Plans without an id are dropped here, so they take up no index and
        // later plans keep to their rows.
        for (const nlohmann::json& plan : room["plans"])
            if (plan.is_object() && namesPlan(plan))
                read.plans.emplace_back(room, plan);
    }
    return read;
}

std::optional<std::string> HotelDetailRowsInvariant::rowsDiffer(HotelDetailViewController& detail,
                                                                const std::vector<Reply>& replies) {
    const std::shared_ptr<ui::TableView>& table = detail.tableView();
    if (!detail.isViewLoaded() || !table || !detail.hotelItem())
        return std::nullopt;
    const std::string hotel = core::textOrEmpty(detail.hotelItem()->hotelId);
    const std::size_t plans = detail.roomplansArray().size();
    for (const ui::IndexPath& path : table->indexPathsForVisibleRows()) {
        const auto row = static_cast<std::size_t>(path.row);
        // Plan rows are those of section 1; rows of other sections, or beyond the detail's own
        // plan array, are not judged.
        if (path.section != 1 || path.row < 0 || row >= plans)
            continue;
        const auto cell = std::dynamic_pointer_cast<DetailViewCell>(table->cellForRowAtIndexPath(path));
        if (!cell)
            continue;
        std::optional<std::string> difference;
        bool matched = false;
        for (const Reply& reply : replies) {
            // A reply too short to have this row says nothing about it: it neither matches nor
            // counts as a difference.
            if (reply.hotel != hotel || row >= reply.plans.size())
                continue;
            const std::optional<std::string> differs =
                planRowDiffers(*cell, reply.plans[row].first, reply.plans[row].second, reply.nights);
            matched = !differs;
            if (matched)
                break;
            // The first difference is kept for the message, while later replies may still match
            // the row and clear it.
            if (!difference)
                difference = differs;
        }
        if (!matched && difference)
            return "the hotel detail's plan row " + std::to_string(row + 1) + " (" +
                   cell->nameLabel().text() + " " + cell->sizeLabel().text() + ") shows " + *difference;
    }
    return std::nullopt;
}

std::optional<std::string> HotelDetailRowsInvariant::afterStep() {
    // Applies only while the hotel detail is the screen in front; on other screens the step passes
    // without reading the log.
    const auto detail = std::dynamic_pointer_cast<HotelDetailViewController>(kit::visibleScreen());
    if (!detail || !m_requests)
        return std::nullopt;
    const std::vector<Reply>& replies = m_replies.take(m_requests(WirePaths::kRooms), replyOf);
    return rowsDiffer(*detail, replies);
}

} // namespace lirvo::explorer
