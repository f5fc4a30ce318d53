/*
 * Turns loosely typed reply values into what the services keep: isok verdicts, text, values of one
 * kind and filtered lists. payload builds on isFailure, and list filtering rests on one test,
 * isEntry, which objectsOnly applies and keepObjectsOnly reuses for a list inside an object. Only
 * keepObjectsOnly changes its argument; the other methods return their result, and no state is
 * held between calls.
 */
#include "service/ReplyFields.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "foundation/encoding/UrlEncoding.h"
#include "service/ReplyFacts.h"

namespace lirvo {

bool ReplyFields::isFailure(const core::Value& reply) {
    // A missing isok gives an empty optional, which equals no number, so the comparison is false.
    return ReplyFacts::isokForReads(reply) == 0;
}

bool ReplyFields::isSuccess(const core::Value& reply) {
    return ReplyFacts::isokForReads(reply) == 1;
}

core::Value ReplyFields::payload(const core::Value& reply) {
    // Only a reading of 0 withholds the result: a reply with isok 2, or with none, still passes it
    // on.
    if (!reply.isDictionary() || isFailure(reply))
        return {};
    return reply["result"];
}

std::string ReplyFields::text(const core::Value& value) {
    return core::textOrEmpty(value);
}

std::optional<std::string> ReplyFields::optionalText(const core::Value& value) {
    if (value.isNull())
        return std::nullopt;
    return value.stringValue();
}

core::Value ReplyFields::textOrNull(const core::Value& value) {
    if (value.isNull() || value.isString())
        return value;
    return core::Value(value.description());
}

core::Value ReplyFields::textOrNull(const core::Value& object, std::string_view key) {
    return textOrNull(object[key]);
}

core::Value ReplyFields::stringOnly(const core::Value& object, std::string_view key) {
    const core::Value& value = object[key];
    return value.isString() ? value : core::Value();
}

core::Value ReplyFields::arrayOnly(const core::Value& object, std::string_view key) {
    const core::Value& value = object[key];
    return value.isArray() ? value : core::Value();
}

bool ReplyFields::isEntry(const core::Value& entry, std::string_view idKey) {
    if (!entry.isDictionary())
        return false;
    // Going through text() lets a numeric id count: 12 becomes "12", while "  " trims to nothing
    // and fails.
    return idKey.empty() || !core::text::trimWhitespaceAndNewlines(text(entry[idKey])).empty();
}

core::Value ReplyFields::objectsOnly(const core::Value& list, std::string_view idKey) {
    if (!list.isArray())
        return list;
    bool allEntries = true;
    for (const core::Value& entry : list.itemsView())
        allEntries = allEntries && isEntry(entry, idKey);
    // A new array is built only when something must go: [{}, 5] without an idKey becomes [{}].
    if (allEntries)
        return list;
    std::vector<core::Value> kept;
    for (const core::Value& entry : list.itemsView()) {
        if (isEntry(entry, idKey))
            kept.push_back(entry);
    }
    return core::Value::array(std::move(kept));
}

void ReplyFields::keepObjectsOnly(core::Value& object, std::string_view key, std::string_view idKey) {
    // Checked before set, so a key the object lacks is not added.
    if (!object.isDictionary() || !object[key].isArray())
        return;
    object.set(std::string(key), objectsOnly(object[key], idKey));
}

core::Value ReplyFields::valueOr(const core::Value& dic, std::string_view key, const core::Value& fallback) {
    const core::Value& value = dic[key];
    return value.isNull() ? fallback : value;
}

core::Value ReplyFields::percentEncoded(const core::Value& value) {
    // lint allows percent-encoded-or-null: the helper itself
    if (value.isNull())
        return value;
    return core::Value(encoding::URLEncodedString(value.stringValue()));
}

} // namespace lirvo
