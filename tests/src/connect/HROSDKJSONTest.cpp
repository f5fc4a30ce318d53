/*
 * Runs the shared JsonCodecContract suite on the four lirvo JSON classes, then checks what the
 * suite's type parameter does not cover: values written through a proxy object, and the error
 * domain and depth limit of the base class. HotelProxy hands the writers a chosen Value, and
 * failures are read back from the error trace kept by the codec object.
 */
#include "connect/HROSDKJSON.h"
#include "connect/HROSDKJSONBase.h"
#include "connect/HROSDKJSONParser.h"
#include "connect/HROSDKJSONProxy.h"
#include "connect/HROSDKJSONWriter.h"

#include "JsonCodecContract.h"

namespace {

using core::Value;
using json_contract::Trace;
using json_contract::traceOf;

struct KiteNames {
    using Base = lirvo::HROSDKJSONBase;
    using Parser = lirvo::HROSDKJSONParser;
    using Writer = lirvo::HROSDKJSONWriter;
    using Both = lirvo::HROSDKJSON;
};

// A hotel that is written as the dictionary it stands for.
class HotelProxy final : public lirvo::HROSDKJSONProxy {
public:
    explicit HotelProxy(Value value)
        : m_value(std::move(value)) {}
    Value proxyForJson() const override { return m_value; }

private:
    Value m_value;
};

} // namespace

namespace json_contract {
// The macro refers to names that the suite's own registration generated, so it has to be expanded
// inside the suite's namespace.
INSTANTIATE_TYPED_TEST_SUITE_P(Kite, JsonCodecContract, KiteNames);
} // namespace json_contract

TEST(HROSDKJSONProxy, WrittenAsWhatItStandsFor) {
    lirvo::HROSDKJSONWriter writer;
    HotelProxy hotel(Value::dictionary({{"id", "0101001"}, {"stars", 4}}));
    EXPECT_EQ(writer.stringWithObject(hotel).value_or("<failed>"), R"({"id":"0101001","stars":4})");
    EXPECT_EQ(writer.stringWithFragment(HotelProxy(Value("name"))).value_or("<failed>"), R"("name")");

    // A proxy for a scalar, or for a container that cannot be written, is
    // refused with the one error of an unsupported object.
    EXPECT_FALSE(writer.stringWithObject(HotelProxy(Value(4))));
    EXPECT_EQ(traceOf(writer), (Trace{{4, "Not valid type for JSON"}}));
    EXPECT_FALSE(writer.stringWithObject(HotelProxy(Value::array({Value(core::Bytes{1})}))));
    // Still one entry after a second failure on the same writer, so the trace tells of the latest
    // call and does not add up.
    EXPECT_EQ(traceOf(writer), (Trace{{4, "Not valid type for JSON"}}));

    lirvo::HROSDKJSON json;
    core::Error error;
    EXPECT_EQ(json.stringWithObject(hotel, &error).value_or("<failed>"), R"({"id":"0101001","stars":4})");
    EXPECT_FALSE(json.stringWithObject(HotelProxy(Value()), &error));
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(traceOf(json), (Trace{{4, "Not valid type for JSON"}}));
}

TEST(HROSDKJSONBase, NamesTheLayersDomainAndLimit) {
    EXPECT_STREQ(lirvo::HROSDKJSONBase::kErrorDomain, "org.kelmarund.JSON.ErrorDomain");
    lirvo::HROSDKJSONParser parser;
    lirvo::HROSDKJSONBase& base = parser;
    EXPECT_EQ(base.maxDepth(), 512u);
    EXPECT_EQ(base.depth(), 0u);
    // The caller gives a code and a text; the domain checked below is filled in by the base.
    base.addErrorWithCode(7, "Nested too deep");
    ASSERT_TRUE(base.errorTrace());
    EXPECT_EQ(base.errorTrace()->front().domain, "org.kelmarund.JSON.ErrorDomain");
}
