// The keyed unarchiver on any bytes: no crash, no leak, no runaway time or
// memory; a refusal always carries its error, and whatever it reads archives
// again to bytes that read back to the same value.
#include "core/Coding.h"
#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using fuzzing::check;

// A class of our own, so archives naming it reach a factory.
class FuzzRecord final : public core::Coding {
public:
    std::vector<std::string> classChain() const override { return {"FuzzRecord"}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override {
        coder.encodeInt64(number, "number");
        coder.encodeObject(core::ArchiveObject(next), "next");
    }
    static std::shared_ptr<core::Coding> make(core::KeyedUnarchiver& coder) {
        auto record = std::make_shared<FuzzRecord>();
        record->number = coder.decodeInt64ForKey("number") + coder.decodeIntForKey("small");
        record->flag = coder.decodeBoolForKey("flag");
        record->ratio =
            coder.decodeFloatForKey("ratio") + static_cast<float>(coder.decodeDoubleForKey("precise"));
        record->title = coder.decodeValueForKey("title");
        record->next = coder.decodeObjectForKey("next").objectAs<FuzzRecord>();
        (void)coder.decodeObjectForKey("list").elements();
        return record;
    }
    std::int64_t number{0};
    bool flag{false};
    float ratio{0};
    core::Value title;
    std::shared_ptr<FuzzRecord> next;
};

// Stands in for the records of other applications: every unknown class is
// read as ours.
class Substitute final : public core::KeyedUnarchiverDelegate {
public:
    std::string unarchiverCannotDecodeObjectOfClassName(core::KeyedUnarchiver&, const std::string& className,
                                                        const std::vector<std::string>& chain) override {
        check(!className.empty() && !chain.empty());
        return className.size() % 2 ? "FuzzRecord" : "NSDictionary";
    }
};

// Value's own equality, except that NaN equals NaN and that a date may move
// by the rounding of its conversion to and from seconds since 2001.
bool same(const core::Value& a, const core::Value& b) {
    using Type = core::Value::Type;
    if (a.type() == Type::Double && b.type() == Type::Double)
        return (std::isnan(a.asDouble()) && std::isnan(b.asDouble())) || a.asDouble() == b.asDouble();
    if (a.type() == Type::Date && b.type() == Type::Date) {
        double x = a.asDate().timeIntervalSince1970();
        double y = b.asDate().timeIntervalSince1970();
        return (std::isnan(x) && std::isnan(y)) || x == y || std::fabs(x - y) <= std::fabs(x) * 1e-15 + 1e-6;
    }
    if (a.isArray() && b.isArray()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a.at(i), b.at(i)))
                return false;
        return true;
    }
    if (a.isDictionary() && b.isDictionary()) {
        const auto& x = a.entries();
        const auto& y = b.entries();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].first != y[i].first || !same(x[i].second, y[i].second))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        core::CodingRegistry::registerClass("FuzzRecord", &FuzzRecord::make);
        return true;
    }();
    (void)registered;

    core::Bytes bytes(data, data + size);

    // Values only, as most readers ask.
    core::Error error;
    core::Value value = core::KeyedUnarchiver::unarchiveObjectWithData(bytes, &error);
    if (!error.message.empty())
        check(value.isNull() && error.code == core::KeyedUnarchiver::kReadCorruptError);

    // Our class accepted, and a delegate naming substitutes.
    auto delegate = std::make_shared<Substitute>();
    core::KeyedUnarchiver coder(bytes, {"FuzzRecord"});
    coder.setDelegate(delegate);
    (void)coder.decodeObjectForKey("root");
    (void)coder.decodeObjectForKey("object");
    (void)coder.decodeInt32ForKey("ApiVersion");
    coder.finishDecoding();
    if (coder.failed())
        check(coder.error().code == core::KeyedUnarchiver::kReadCorruptError &&
              !coder.error().message.empty());

    if (!error.message.empty())
        return 0;
    core::Error writeError;
    std::optional<core::Bytes> again = core::KeyedArchiver::archivedDataWithRootObject(value, &writeError);
    if (!again) {
        // Text with NUL has no property-list form; nothing else may fail.
        check(writeError.code == core::KeyedArchiver::kInvalidValueError && !writeError.message.empty());
        return 0;
    }
    core::Error readError;
    core::Value reread = core::KeyedUnarchiver::unarchiveObjectWithData(*again, &readError);
    check(readError.message.empty());
    check(same(value, reread));
    return 0;
}
