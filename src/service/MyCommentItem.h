#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// One of the user's comments, as a list reply or the comment of one order
// gives it. Every field is nothing unless the reply filled it; a number in
// the reply arrives as its decimal text.
struct MyCommentItem {
    std::optional<std::string> hotelName;  // "hotelname": hotel of the stay
    std::optional<std::string> orderId;    // "orderid": the order commented on
    std::optional<std::string> jiangjin;   // bonus paid for the comment
    std::optional<std::string> rztm1;      // check-in date of the stay
    std::optional<std::string> shenhe;     // review state of the comment
    std::optional<std::string> time;       // when the comment was written
    std::optional<std::string> yuanyin;    // reason given by the review
    std::optional<std::string> haoping;    // overall rating
    std::optional<std::string> facilities; // rating of the facilities
    std::optional<std::string> price;      // rating of the price
    std::optional<std::string> location;   // rating of the location
    std::optional<std::string> health;     // rating of the cleanliness
    std::optional<std::string> content;    // the comment text
    std::optional<std::string> tm1;        // check-in date
    std::optional<std::string> tm2;        // check-out date

    // An entry of a list reply: hotel and order always looked up, the review
    // fields where the entry has them.
    static MyCommentItem fromListEntry(const core::Value& entry);
    // The "result" of the comment of one order.
    static MyCommentItem fromOrderComment(const core::Value& result);
};

} // namespace lirvo
