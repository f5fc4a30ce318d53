/*
 * Walks our tree and a peer's side by side and stops at the first difference. There is one compare
 * overload for each peer library; both turn a peer's number into a PeerNumber, so sameNumber holds
 * the rules for numbers in one place. The path grows by a key or an index at each level, and fail
 * writes it to `where` at the level that found the difference; the levels above only pass the
 * false on.
 */
#include "TreeComparison.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace treecheck {

namespace {

// A number as a peer holds it.
struct PeerNumber {
    // Tells which one of the fields below counts; the others stay zero. The compare functions fill
    // the struct by position, so the order of the fields matters.
    enum class Kind { Signed, Unsigned, Real } kind;
    std::int64_t i{0};
    std::uint64_t u{0};
    double d{0};
};

// Gives a value only if the entire text is one integer that fits T. "12.0" stops at the point and
// "-1" is no uint64_t, so both give nullopt, as does an overflow.
template <class T> std::optional<T> wholeNumber(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool closeEnough(double a, double b) {
    // Also settles equal infinities, whose difference below would be NaN and fail the test.
    if (a == b)
        return true;
    // Both in the subnormal range, where a reader that is not correctly
    // rounded loses most digits.
    if (std::fabs(a) < 1e-300 && std::fabs(b) < 1e-300)
        return true;
    // Relative to the larger magnitude: around 100 the two may lie 2e-13 apart.
    return std::fabs(a - b) <= 2e-15 * std::max(std::fabs(a), std::fabs(b));
}

std::string describe(const core::Value& ours) {
    return std::string(ours.typeName()) + " " +
           (ours.isString() ? std::string(ours.asStringView()) : ours.description());
}

bool sameNumber(const core::Value& ours, const PeerNumber& theirs) {
    if (!ours.isInteger() && !ours.isDecimal())
        return false;
    // Integers are turned into text too, so that both forms take the same path below. A decimal
    // text of 9223372036854775808, one past the int64_t range, can then still match a peer's
    // unsigned number exactly.
    const std::string text =
        ours.isInteger() ? std::to_string(ours.asInteger()) : std::string(ours.asStringView());
    switch (theirs.kind) {
    case PeerNumber::Kind::Signed: {
        auto mine = wholeNumber<std::int64_t>(text);
        return mine && *mine == theirs.i;
    }
    case PeerNumber::Kind::Unsigned: {
        auto mine = wholeNumber<std::uint64_t>(text);
        return mine && *mine == theirs.u;
    }
    case PeerNumber::Kind::Real:
        // One of our integers may meet a peer's double here: 1 against 1.0 passes. The Signed and
        // Unsigned cases are stricter, since a decimal text "1.0" does not match a peer's integer
        // 1.
        return closeEnough(std::strtod(text.c_str(), nullptr), theirs.d);
    }
    return false;
}

// The result is false in every case, which lets callers write `matches || fail(...)` and build the
// message only on a difference.
bool fail(std::string& where, const std::string& path, const core::Value& ours, const std::string& theirs) {
    where = path + ": ours " + describe(ours) + ", theirs " + theirs;
    return false;
}

// ---- RapidJSON ----

bool compare(const core::Value& ours, const rapidjson::Value& theirs, const std::string& path,
             std::string& where) {
    switch (theirs.GetType()) {
    case rapidjson::kNullType:
        return ours.isNull() || fail(where, path, ours, "null");
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return (ours.isBool() && ours.asBool() == theirs.GetBool()) ||
               fail(where, path, ours, theirs.GetBool() ? "true" : "false");
    case rapidjson::kStringType: {
        std::string_view text(theirs.GetString(), theirs.GetStringLength());
        return (ours.isString() && ours.asStringView() == text) || fail(where, path, ours, std::string(text));
    }
    case rapidjson::kNumberType: {
        PeerNumber number{PeerNumber::Kind::Real};
        // Signed is asked first because RapidJSON answers yes to both questions for a number such
        // as 5; the unsigned branch is left with those above the int64_t maximum.
        if (theirs.IsInt64())
            number = {PeerNumber::Kind::Signed, theirs.GetInt64()};
        else if (theirs.IsUint64())
            number = {PeerNumber::Kind::Unsigned, 0, theirs.GetUint64()};
        else
            number.d = theirs.GetDouble();
        return sameNumber(ours, number) || fail(where, path, ours, "number");
    }
    case rapidjson::kArrayType: {
        // Equal sizes are settled first, so the loop's index is within both arrays.
        if (!ours.isArray() || ours.size() != theirs.Size())
            return fail(where, path, ours, "array of " + std::to_string(theirs.Size()));
        for (rapidjson::SizeType i = 0; i < theirs.Size(); ++i) {
            if (!compare(ours.at(i), theirs[i], path + "[" + std::to_string(i) + "]", where))
                return false;
        }
        return true;
    }
    case rapidjson::kObjectType: {
        if (!ours.isDictionary() || ours.size() != theirs.MemberCount())
            return fail(where, path, ours, "object of " + std::to_string(theirs.MemberCount()));
        // By position, as a reader of the tree would: no entry list is made.
        std::size_t i = 0;
        for (auto member = theirs.MemberBegin(); member != theirs.MemberEnd(); ++member, ++i) {
            std::string_view key(member->name.GetString(), member->name.GetStringLength());
            // Order counts here: {"a":1,"b":2} against {"b":2,"a":1} already fails at position 0.
            if (ours.keyAt(i) != key)
                return fail(where, path, ours, "key " + std::string(key) + " at " + std::to_string(i));
            if (!compare(ours.valueAt(i), member->value, path + "." + std::string(key), where))
                return false;
        }
        return true;
    }
    }
    return fail(where, path, ours, "?");
}

// ---- nlohmann-json (keys sorted: compared by name) ----

bool compare(const core::Value& ours, const nlohmann::json& theirs, const std::string& path,
             std::string& where) {
    using Kind = nlohmann::json::value_t;
    switch (theirs.type()) {
    case Kind::null:
        return ours.isNull() || fail(where, path, ours, "null");
    case Kind::boolean:
        return (ours.isBool() && ours.asBool() == theirs.get<bool>()) ||
               fail(where, path, ours, theirs.dump());
    case Kind::string: {
        const auto& text = theirs.get_ref<const std::string&>();
        return (ours.isString() && ours.asStringView() == text) || fail(where, path, ours, text);
    }
    case Kind::number_integer:
        return sameNumber(ours, {PeerNumber::Kind::Signed, theirs.get<std::int64_t>()}) ||
               fail(where, path, ours, theirs.dump());
    // nlohmann's parser stores whole numbers without a minus sign as unsigned, so a plain 5
    // arrives here and -5 in the case above.
    case Kind::number_unsigned:
        return sameNumber(ours, {PeerNumber::Kind::Unsigned, 0, theirs.get<std::uint64_t>()}) ||
               fail(where, path, ours, theirs.dump());
    case Kind::number_float:
        return sameNumber(ours, {PeerNumber::Kind::Real, 0, 0, theirs.get<double>()}) ||
               fail(where, path, ours, theirs.dump());
    case Kind::array: {
        if (!ours.isArray() || ours.size() != theirs.size())
            return fail(where, path, ours, "array of " + std::to_string(theirs.size()));
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            if (!compare(ours.at(i), theirs[i], path + "[" + std::to_string(i) + "]", where))
                return false;
        }
        return true;
    }
    case Kind::object: {
        if (!ours.isDictionary() || ours.size() != theirs.size())
            return fail(where, path, ours, "object of " + std::to_string(theirs.size()));
        // Goes through our members and looks each up in theirs. With the sizes equal and our keys
        // distinct, finding every one of ours also proves that the peer has no extra key.
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const std::string key(ours.keyAt(i));
            auto member = theirs.find(key);
            if (member == theirs.end())
                return fail(where, path, ours, "no key " + key);
            if (!compare(ours.valueAt(i), *member, path + "." + key, where))
                return false;
        }
        return true;
    }
    // Kinds that JSON text has no form for, such as binary, never match.
    default:
        return fail(where, path, ours, theirs.type_name());
    }
}

} // namespace

// "$" stands for the root, so a difference may be reported at "$.list[2]". When the trees match,
// `where` keeps what it held before.
bool same(const core::Value& ours, const rapidjson::Value& theirs, std::string& where) {
    return compare(ours, theirs, "$", where);
}

bool same(const core::Value& ours, const nlohmann::json& theirs, std::string& where) {
    return compare(ours, theirs, "$", where);
}

} // namespace treecheck
