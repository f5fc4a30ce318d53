#pragma once

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// How the services read the service's replies and their callers' input
// dictionaries: the "isok" verdicts, and the values as the result items keep
// them.
class ReplyFields final {
public:
    ReplyFields() = delete;

    // ---- verdicts (a read's reading of "isok", ReplyFacts::isokForReads) ----
    // True when the reply reports failure: its "isok", read as an integer,
    // is 0 (the number 0 and the text "0" alike). A reply without "isok", or
    // with a JSON null there, does not report failure.
    static bool isFailure(const core::Value& reply);
    // True when "isok", read as an integer, is 1 (a missing "isok" is not 1).
    static bool isSuccess(const core::Value& reply);
    // The reply's "result" unless the reply reports failure; null also when
    // the reply is not a JSON object or has no "result".
    static core::Value payload(const core::Value& reply);

    // ---- values as text ----
    // A reply value as text: a string as it is, a number as its decimal text,
    // anything else by its description; the empty text for a missing value.
    static std::string text(const core::Value& value);
    // The same, but nothing for a missing value or a JSON null.
    static std::optional<std::string> optionalText(const core::Value& value);
    // The value as an item field keeps it: strings as they are, numbers and
    // anything else by their description; null stays null (the field was not
    // in the reply).
    static core::Value textOrNull(const core::Value& value);
    // The same for the value under `key` of a dictionary.
    static core::Value textOrNull(const core::Value& object, std::string_view key);

    // ---- values of one kind ----
    // The value under `key` only when it is a string (null otherwise).
    static core::Value stringOnly(const core::Value& object, std::string_view key);
    // The value under `key` only when it is an array (null otherwise).
    static core::Value arrayOnly(const core::Value& object, std::string_view key);
    // A list as the screens get it: an array keeps only its entries that
    // are objects, in order (a number or a text in a list of guests, orders
    // or hotels stands for nothing a screen could show or send back), and,
    // when `idKey` is given, only those that name their id there (an id
    // missing, empty or only blanks opens, deletes or cancels nothing); any
    // other value is handed back as it is.
    static core::Value objectsOnly(const core::Value& list, std::string_view idKey = {});
    // The same for the list under `key` of an object, put back in place;
    // nothing changes when the object holds no list there.
    static void keepObjectsOnly(core::Value& object, std::string_view key, std::string_view idKey = {});
    // One entry of such a list: an object, naming its id under `idKey` when given.
    static bool isEntry(const core::Value& entry, std::string_view idKey = {});
    // True for an array with at least one item.
    static bool isNonEmptyArray(const core::Value& value) { return value.isArray() && !value.empty(); }

    // ---- the callers' dictionaries ----
    // A caller's dictionary holds a value under `key` (null counts as none).
    static bool has(const core::Value& dic, std::string_view key) { return !dic[key].isNull(); }
    // The caller's value under `key`, or `fallback` when the dictionary holds none.
    static core::Value valueOr(const core::Value& dic, std::string_view key, const core::Value& fallback);
    // A word the user typed, percent-encoded for a query (the service base keeps the escapes).
    // A missing word stays missing (null): the caller's addParam decides what goes out for it
    // (the two-argument form leaves the pair out, the three-argument form sends "(null)").
    static core::Value percentEncoded(const core::Value& value);
};

} // namespace lirvo
