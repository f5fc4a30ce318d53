#pragma once

#include "booking/ServiceKeys.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace booking {

// One piece of a signed text: a request field's value, a fixed text, or one of
// the service's keys.
struct SignaturePart {
    enum class Kind { Field, Text, Key };
    Kind kind{Kind::Field};
    std::string text;                       // field name or fixed text
    std::string ServiceKeys::*key{nullptr}; // for Kind::Key

    static SignaturePart field(std::string name) { return {Kind::Field, std::move(name), nullptr}; }
    static SignaturePart literal(std::string text) { return {Kind::Text, std::move(text), nullptr}; }
    static SignaturePart serviceKey(std::string ServiceKeys::*member) { return {Kind::Key, {}, member}; }
    static SignaturePart salt() { return serviceKey(&ServiceKeys::salt); }
};

// How a request proves it knows the service's keys: the parameter `param`
// carries the lower-case hexadecimal MD5 of the parts written one after the other.
struct Signature {
    std::string param{"code"};
    std::vector<SignaturePart> parts;

    // The usual request code: the named fields followed by the salt.
    static Signature code(std::vector<std::string> fields);
    // The request code over fixed texts (for example "ios") followed by the salt.
    static Signature codeOverText(std::string text);

    // The expected value, reading fields through `fieldValue` (a missing field
    // contributes an empty text).
    std::string expected(const ServiceKeys& keys,
                         const std::function<std::string(const std::string&)>& fieldValue) const;
};

// Lower-case hexadecimal MD5 of UTF-8 text.
std::string md5Hex(std::string_view text);

} // namespace booking
