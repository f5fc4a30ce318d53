// The property-list reader on any bytes, XML or binary: no crash, no leak, no
// runaway time or memory, and whatever it reads writes back in both formats
// (when the value has a form there) to bytes that read back to the same value.
#include "core/PropertyList.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;
// A microsecond, plus the rounding of a double near the 2069 end of the range.
constexpr double kBinaryDateToleranceSeconds = 1.5e-6;

using fuzzing::check;

// Value's own equality, except that NaN equals NaN and that dates travel
// through the library as whole seconds and microseconds: the XML form keeps
// whole seconds only, and the binary one can come back a microsecond early
// (the library truncates when it splits the stored count).
bool same(const core::Value& written, const core::Value& read, bool xml) {
    using Type = core::Value::Type;
    if (written.type() == Type::Double && read.type() == Type::Double) {
        double a = written.asDouble();
        double b = read.asDouble();
        return (std::isnan(a) && std::isnan(b)) || a == b;
    }
    if (written.type() == Type::Date && read.type() == Type::Date) {
        double a = written.asDate().timeIntervalSince1970();
        if (xml)
            a = std::floor(a - kSecondsFrom1970To2001) + kSecondsFrom1970To2001;
        double b = read.asDate().timeIntervalSince1970();
        return xml ? a == b : std::fabs(a - b) <= kBinaryDateToleranceSeconds;
    }
    if (written.isArray() && read.isArray()) {
        const auto& a = written.items();
        const auto& b = read.items();
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i], xml))
                return false;
        return true;
    }
    if (written.isDictionary() && read.isDictionary()) {
        const auto& a = written.entries();
        const auto& b = read.entries();
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].first != b[i].first || !same(a[i].second, b[i].second, xml))
                return false;
        return true;
    }
    return written == read;
}

void roundTrip(const core::Value& value, core::PropertyList::Format format) {
    core::Error error;
    auto bytes = core::PropertyList::serialize(value, format, &error);
    check(bytes.has_value() == core::PropertyList::isValid(value, format));
    if (!bytes) {
        check(!error.message.empty());
        return;
    }
    core::PropertyList::Format detected{};
    core::Value again = core::PropertyList::parse(*bytes, &error, &detected);
    check(!again.isNull());
    check(detected == format);
    check(same(value, again, format == core::PropertyList::Format::Xml));
}

// Whether the value's tree, each shared part counted every time it stands, stays within `budget`
// bytes (text and data by their length, every node a few): a list within the reader's bound may still
// stand for megabytes, and writing that out as XML and reading it back is the writer's time, not the
// reader's, so only smaller trees make the round trip.
bool withinBudget(const core::Value& value, std::size_t& budget) {
    constexpr std::size_t kNodeCost = 16;
    std::size_t cost = kNodeCost;
    if (value.isString())
        cost += value.asStringView().size();
    else if (value.isData())
        cost += value.asData().size();
    if (cost > budget)
        return false;
    budget -= cost;
    if (value.isArray()) {
        for (const core::Value& item : value.items())
            if (!withinBudget(item, budget))
                return false;
    } else if (value.isDictionary()) {
        for (const auto& entry : value.entries()) {
            if (entry.first.size() > budget)
                return false;
            budget -= entry.first.size();
            if (!withinBudget(entry.second, budget))
                return false;
        }
    }
    return true;
}

// What a round trip may write: a quarter of what the reader lets a list stand for.
constexpr std::size_t kRoundTripBudget = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::Bytes bytes(data, data + size);
    core::Error error;
    core::Value value = core::PropertyList::parse(bytes, &error);
    if (value.isNull()) {
        check(error.code == core::PropertyList::kReadCorruptError && !error.message.empty());
        return 0;
    }
    if (std::size_t budget = kRoundTripBudget; !withinBudget(value, budget))
        return 0;
    roundTrip(value, core::PropertyList::Format::Xml);
    roundTrip(value, core::PropertyList::Format::Binary);
    return 0;
}
