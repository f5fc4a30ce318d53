#pragma once

#include "core/Value.h"
#include "hotel/MyCalendarView.h"
#include "hotel/RoomNumberView.h"
#include "shell/ReadableAmount.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace lirvo {

// One rate plan of one room, as the hotel detail screen lists it: where it
// came from in the room reply and the plan dictionary's values, taken as the
// reply gave them (null for a missing key).
struct RoomPlanItem {
    std::int32_t plantag{0};    // the room's index in the reply
    std::int32_t plantindex{0}; // the plan's index in that room's "plans"
    core::Value planid;
    core::Value planname;
    core::Value totalprice; // the whole stay, an integer in text
    core::Value priceCode;  // "RMB" for yuan
    core::Value iscard;
    core::Value cardrule;
    core::Value carddesc;
    core::Value jiangjin; // bonus per room and night
    core::Value date;     // per-night "price" and "jiangjin"
    core::Value description;
    core::Value menshi;
    core::Value status; // below 1 bookable, 1 or more full
    core::Value garantee_Details;

    // A plan may be booked when it is not full and its price is a number:
    // a price that cannot be read would reach the order as some other amount.
    bool isBookable() const { return status.intValue() < 1 && hasPrice(); }

    // The price is a count or amount as replies give one (a JSON number, or
    // digits with at most one decimal point: `readableAmount`), and the most the
    // form can make of it, the most rooms times the most nights times the
    // price, fits the integer the form computes with: a price past that would
    // show as some other number on the row and on the form.
    bool hasPrice() const {
        const std::optional<std::int64_t> price = readableAmount::wholeOf(totalprice);
        return price && *price <= kMostPrice;
    }
    static constexpr std::int64_t kMostPrice =
        std::numeric_limits<std::int64_t>::max() / (RoomNumberView::kMaxRooms * MyCalendarView::kMaxNights);

    // A plan from one plan dictionary of the reply.
    static RoomPlanItem fromPlan(const core::Value& plan, std::int32_t roomIndex, std::int32_t planIndex) {
        RoomPlanItem item;
        item.plantag = roomIndex;
        item.plantindex = planIndex;
        item.planid = plan["planid"];
        item.planname = plan["planname"];
        item.totalprice = plan["totalprice"];
        item.priceCode = plan["priceCode"];
        item.iscard = plan["iscard"];
        item.cardrule = plan["cardrule"];
        item.carddesc = plan["carddesc"];
        item.jiangjin = plan["jiangjin"];
        item.date = plan["date"];
        item.description = plan["description"];
        item.menshi = plan["menshi"];
        item.status = plan["status"];
        item.garantee_Details = plan["Garantee_Details"];
        return item;
    }
};

} // namespace lirvo
