/*
 * Turns one object of a comment reply into a MyCommentItem, each field read from one key. Two
 * builders serve two reply shapes: an entry of the comment list brings the order and the review
 * fields, the comment of one order brings the ratings, the text and the stay dates. Both start
 * from an empty item, so fields belonging only to the other shape stay nothing.
 */
#include "service/MyCommentItem.h"

#include "service/ReplyFields.h"

namespace lirvo {

namespace {

// Sets `field` from the entry's `key` only when the entry has it, so a field
// the reply leaves out keeps nothing.
void takeIfPresent(std::optional<std::string>& field, const core::Value& entry, const char* key) {
    if (std::optional<std::string> text = ReplyFields::optionalText(entry[key]))
        field = std::move(text);
}

} // namespace

MyCommentItem MyCommentItem::fromListEntry(const core::Value& entry) {
    MyCommentItem item;
    // Plain assignment ends the same as takeIfPresent here: the item is new, so a missing key
    // leaves nothing either way.
    item.hotelName = ReplyFields::optionalText(entry["hotelname"]);
    item.orderId = ReplyFields::optionalText(entry["orderid"]);
    takeIfPresent(item.jiangjin, entry, "jiangjin");
    takeIfPresent(item.rztm1, entry, "rztm1");
    takeIfPresent(item.shenhe, entry, "shenhe");
    takeIfPresent(item.time, entry, "time");
    takeIfPresent(item.yuanyin, entry, "yuanyin");
    takeIfPresent(item.haoping, entry, "haoping");
    return item;
}

MyCommentItem MyCommentItem::fromOrderComment(const core::Value& result) {
    MyCommentItem item;
    takeIfPresent(item.hotelName, result, "hotelname");
    takeIfPresent(item.facilities, result, "facilities");
    takeIfPresent(item.price, result, "price");
    takeIfPresent(item.location, result, "location");
    takeIfPresent(item.health, result, "health");
    takeIfPresent(item.haoping, result, "haoping");
    takeIfPresent(item.content, result, "content");
    takeIfPresent(item.tm1, result, "tm1");
    takeIfPresent(item.tm2, result, "tm2");
    return item;
}

} // namespace lirvo
