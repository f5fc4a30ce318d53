// The JSON parser on any bytes: no crash, no leak, no read past the input,
// and whatever it accepts the writer writes back to text that parses to the
// same tree.
#include "foundation/json/JsonParser.h"
#include "foundation/json/JsonWriter.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

void roundTrip(const core::Value& value, lirvo::JsonParser::Numbers numbers, std::uint32_t maxDepth,
               bool humanReadable, bool sortKeys) {
    lirvo::JsonWriter writer;
    writer.setMaxDepth(maxDepth);
    writer.setHumanReadable(humanReadable);
    writer.setSortKeys(sortKeys);
    auto text = writer.stringWithFragment(value);
    check(text.has_value());
    lirvo::JsonParser parser("fuzz", numbers);
    parser.setMaxDepth(maxDepth);
    auto again = parser.fragmentWithString(*text);
    check(again.has_value());
    check(*again == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    lirvo::JsonParser parser;
    auto object = parser.objectWithString(text);
    check(object.has_value() != parser.errorTrace().has_value());
    if (object)
        roundTrip(*object, lirvo::JsonParser::Numbers::IntegersAndDecimals, parser.maxDepth(), false, false);

    lirvo::JsonParser fragments("fuzz", lirvo::JsonParser::Numbers::DecimalsOnly);
    fragments.setMaxDepth(size % 2 == 0 ? 0 : 8);
    auto fragment = fragments.fragmentWithString(text);
    if (fragment)
        roundTrip(*fragment, lirvo::JsonParser::Numbers::DecimalsOnly, fragments.maxDepth(), size % 3 == 0,
                  size % 5 == 0);
    return 0;
}
