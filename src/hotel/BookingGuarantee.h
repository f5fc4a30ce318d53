#pragma once

#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lirvo {

// The booking form's guarantee rule and the texts of its amounts, kept apart
// from the screen so that every place that shows an amount (the form's rows
// and bar, its two panels) computes it the same way.
//
// A plan's prices and counts arrive as texts; they are read with the
// platform's integer reading (decimals are truncated, text that is no number
// reads 0). A plan without a first night's price or without arrival options
// reads those as empty texts.
class BookingGuarantee final {
public:
    BookingGuarantee() = delete;

    // The currency mark shown before an amount: "¥" for "RMB", else the code itself.
    static std::string mark(const std::string& priceCode);
    // The integer value of a plan's text.
    static std::int64_t amountOf(const std::string& text);
    // A product of counts and amounts, held to the integer range (a price
    // near the limit times a room count must not overflow).
    static std::int64_t times(std::int64_t a, std::int64_t b);

    // The plan asks for a guarantee from `romms` rooms on (never below 1).
    static bool roomRuleHolds(std::int64_t romms, int rooms);
    // A guarantee is required: the arrival option asks for one ("garantee"
    // "1") or the room rule holds.
    static bool isRequired(const std::string& garantee, std::int64_t romms, int rooms);
    // The amount for a money rule: "2" the whole stay of every room, "1" the
    // first night of every room; any other rule: nothing.
    static std::optional<std::int64_t> amountForRule(const std::string& moneyRule, int rooms,
                                                     const std::string& totalPrice,
                                                     const std::string& fristDayPrice);
    // The guarantee amount as the decision computes it: the money rule's
    // amount, else the first nights when the room rule holds, else nothing
    // (the previous amount stays).
    static std::optional<std::int64_t> decidedAmount(const std::string& moneyRule, std::int64_t romms,
                                                     int rooms, const std::string& totalPrice,
                                                     const std::string& fristDayPrice);

    // Row 0 once the room rule holds: "2间担保¥600" / "2间担保HKD600".
    static std::string roomRowText(int rooms, std::int64_t amount, const std::string& priceCode);
    // Row 1 for an option that asks for a guarantee: "20:00前担保￥600" / "20:00前担保HKD600".
    // The row drawn first shows the fullwidth yen sign "￥", a row changed by
    // a choice the narrow "¥", as the form always has.
    static std::string arrivalRowText(const std::string& key, std::int64_t amount,
                                      const std::string& priceCode, bool fullwidthYen);
    // The bar's cash-back: "返 ¥90".
    static std::string cashBackText(std::int64_t amount);
};

} // namespace lirvo
