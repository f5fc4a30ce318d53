/*
 * Walks a parsed tree depth first and adds what it meets to one Totals, passed by reference down
 * the recursion. Three walkers do this with different reading calls, and the two over core::Value
 * share scalarInto for whatever is not a container or a string. Each public reader starts from
 * zeroed totals and returns them, and same() then compares two results, counts first and sums
 * after.
 */
#include "ScreenRead.h"

#include <cmath>

namespace screenread {

namespace {

// A value that is neither a container nor a text, read the same way by both styles.
void scalarInto(const core::Value& value, Totals& totals) {
    switch (value.type()) {
    case core::Value::Type::Integer:
    case core::Value::Type::Double:
    // Decimals count as numbers, not strings, to agree with rapidInto, which asks only IsNumber.
    case core::Value::Type::Decimal:
        ++totals.numbers;
        totals.sum += value.asDouble();
        break;
    default:
        ++totals.others;
        break;
    }
}

void callsInto(const core::Value& value, Totals& totals) {
    switch (value.type()) {
    case core::Value::Type::Array:
        for (const core::Value& item : value.items())
            callsInto(item, totals);
        break;
    case core::Value::Type::Dictionary:
        for (const auto& [key, member] : value.entries()) {
            // Keys add to the same two counters as string values, while the container itself adds
            // nothing: {"ab":"cde"} gives 2 strings of 5 bytes.
            ++totals.strings;
            totals.stringBytes += key.size();
            callsInto(member, totals);
        }
        break;
    case core::Value::Type::String: {
        const std::string& text = value.asString();
        ++totals.strings;
        totals.stringBytes += text.size();
        break;
    }
    default:
        scalarInto(value, totals);
        break;
    }
}

// Keep this step for step like callsInto: the counts must come out equal, and the doubles must be
// added in the same order for the sums to agree.
void viewsInto(const core::Value& value, Totals& totals) {
    switch (value.type()) {
    case core::Value::Type::Array:
        for (const core::Value& item : value.itemsView())
            viewsInto(item, totals);
        break;
    case core::Value::Type::Dictionary:
        for (auto [key, member] : value.members()) {
            ++totals.strings;
            totals.stringBytes += key.size();
            viewsInto(member, totals);
        }
        break;
    case core::Value::Type::String: {
        std::string_view text = value.asStringView();
        ++totals.strings;
        totals.stringBytes += text.size();
        break;
    }
    default:
        scalarInto(value, totals);
        break;
    }
}

void rapidInto(const rapidjson::Value& value, Totals& totals) {
    if (value.IsArray()) {
        for (const auto& item : value.GetArray())
            rapidInto(item, totals);
    } else if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            ++totals.strings;
            // The stored length, not a search for the terminator, so a key with a zero character
            // inside counts in full.
            totals.stringBytes += member.name.GetStringLength();
            rapidInto(member.value, totals);
        }
    } else if (value.IsString()) {
        ++totals.strings;
        totals.stringBytes += value.GetStringLength();
    } else if (value.IsNumber()) {
        ++totals.numbers;
        totals.sum += value.GetDouble();
    } else {
        ++totals.others;
    }
}

} // namespace

Totals readWithCalls(const core::Value& tree) {
    Totals totals;
    callsInto(tree, totals);
    return totals;
}

Totals readWithViews(const core::Value& tree) {
    Totals totals;
    viewsInto(tree, totals);
    return totals;
}

Totals readRapidJson(const rapidjson::Value& tree) {
    Totals totals;
    rapidInto(tree, totals);
    return totals;
}

bool same(const Totals& a, const Totals& b, std::string& why) {
    const auto counts = [](const Totals& t) {
        return std::to_string(t.strings) + " strings of " + std::to_string(t.stringBytes) + " bytes, " +
               std::to_string(t.numbers) + " numbers, " + std::to_string(t.others) + " others";
    };
    if (a.strings != b.strings || a.stringBytes != b.stringBytes || a.numbers != b.numbers ||
        a.others != b.others) {
        why = counts(a) + " against " + counts(b);
        return false;
    }
    // The margin is relative to b: a sum of 1e9 may differ by 0.001, while a b of zero needs an a
    // of exactly zero.
    if (std::fabs(a.sum - b.sum) > 1e-12 * std::fabs(b.sum)) {
        why = "numbers sum to " + std::to_string(a.sum) + " against " + std::to_string(b.sum);
        return false;
    }
    return true;
}

} // namespace screenread
