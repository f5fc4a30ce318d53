// The connect layer's second JSON reader on any bytes, under every option set:
// no crash, no leak, no runaway time; a failure carries its error, and what
// it reads writes back (compact and pretty) to text that reads back equal.
#include "connect/HXJCSerializer.h"
#include "connect/HXJSONDecoder.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::check;

// Equal as JSON trees, except that -0 is written "-0" and reads back as the
// integer 0, and NaN never occurs (the reader refuses it).
bool same(const lirvo::HXJCValue& a, const lirvo::HXJCValue& b) {
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the options; the rest is the text.
    const std::uint32_t options = data[0] & 15u;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    lirvo::HXJSONDecoder decoder(options);
    core::Error error;
    lirvo::HXJCValue value = (data[0] & 16u) ? decoder.mutableObjectWithUTF8String(text, length, &error)
                                             : decoder.objectWithUTF8String(text, length, &error);
    if (value.isNil()) {
        check(error.domain == "HXJCErrorDomain" && error.code == -1 && !error.message.empty());
        return 0;
    }
    check(error.message.empty());
    // A second parse with the same decoder (its cache warm) gives the same tree.
    check(same(decoder.objectWithUTF8String(text, length), value));

    for (std::uint32_t writeOptions : {0u, 1u | 2u | 16u}) {
        core::Error writeError;
        core::Value written = lirvo::HXJCSerializer::serialize(
            value, writeOptions, lirvo::HXJCSerializer::HXJCEncodeOptionAsString, nullptr, nullptr, {},
            &writeError);
        check(written.isString());
        lirvo::HXJSONDecoder strict;
        core::Error readError;
        const std::string& again = written.asString();
        lirvo::HXJCValue reread = strict.objectWithUTF8String(again.data(), again.size(), &readError);
        check(!reread.isNil());
        check(same(reread, value));
    }
    return 0;
}
