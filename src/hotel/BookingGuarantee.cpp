/*
 * Works out when a booking needs a guarantee, how much it is and how the amount reads. The
 * functions keep no state: prices come in as text, pass through amountOf, are multiplied by the
 * room count in times, and the caller hands the result to one of the row texts. An empty optional
 * means that no rule gave an amount, which differs from an amount of 0.
 */
#include "hotel/BookingGuarantee.h"

#include "core/Text.h"

#include <limits>

namespace lirvo {

std::string BookingGuarantee::mark(const std::string& priceCode) {
    return priceCode == "RMB" ? "¥" : priceCode;
}

std::int64_t BookingGuarantee::amountOf(const std::string& text) {
    return core::Value(text).integerValue();
}

std::int64_t BookingGuarantee::times(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    // A product that overflows has no zero factor, so the signs alone tell which limit it passed.
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
}

// A romms of 0 or less switches the rule off. With romms 3, two rooms do not trigger it and three
// do.
bool BookingGuarantee::roomRuleHolds(std::int64_t romms, int rooms) {
    return romms >= 1 && romms <= rooms;
}

bool BookingGuarantee::isRequired(const std::string& garantee, std::int64_t romms, int rooms) {
    return garantee == "1" || roomRuleHolds(romms, rooms);
}

// Decimals go before the multiplication: rule "1", 2 rooms and "300.50" give 2 × 300 = 600, not
// 601.
std::optional<std::int64_t> BookingGuarantee::amountForRule(const std::string& moneyRule, int rooms,
                                                            const std::string& totalPrice,
                                                            const std::string& fristDayPrice) {
    if (moneyRule == "2")
        return times(rooms, amountOf(totalPrice));
    if (moneyRule == "1")
        return times(rooms, amountOf(fristDayPrice));
    return std::nullopt;
}

std::optional<std::int64_t> BookingGuarantee::decidedAmount(const std::string& moneyRule, std::int64_t romms,
                                                            int rooms, const std::string& totalPrice,
                                                            const std::string& fristDayPrice) {
    // Tests whether there is an amount, not its size, so a money rule that yields 0 still wins
    // over the room rule.
    if (auto amount = amountForRule(moneyRule, rooms, totalPrice, fristDayPrice))
        return amount;
    if (roomRuleHolds(romms, rooms))
        return times(rooms, amountOf(fristDayPrice));
    return std::nullopt;
}

std::string BookingGuarantee::roomRowText(int rooms, std::int64_t amount, const std::string& priceCode) {
    // The cast makes the argument match %lld on platforms where std::int64_t is a plain long.
    if (priceCode == "RMB")
        return core::text::format("%d间担保¥%lld", rooms, static_cast<long long>(amount));
    return core::text::format("%d间担保%s%lld", rooms, priceCode.c_str(), static_cast<long long>(amount));
}

std::string BookingGuarantee::arrivalRowText(const std::string& key, std::int64_t amount,
                                             const std::string& priceCode, bool fullwidthYen) {
    if (priceCode == "RMB")
        return core::text::format(fullwidthYen ? "%s担保￥%lld" : "%s担保¥%lld", key.c_str(),
                                  static_cast<long long>(amount));
    return core::text::format("%s担保%s%lld", key.c_str(), priceCode.c_str(), static_cast<long long>(amount));
}

std::string BookingGuarantee::cashBackText(std::int64_t amount) {
    return core::text::format("返 ¥%lld", static_cast<long long>(amount));
}

} // namespace lirvo
