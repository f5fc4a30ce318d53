/*
 * Computes the value a signed request has to carry. The two factories list the parts with the salt
 * last, and expected joins their values and hashes the result.
 */
#include "booking/RequestCode.h"

#include "core/Digest.h"

namespace booking {

Signature Signature::code(std::vector<std::string> fields) {
    Signature signature;
    for (auto& name : fields)
        signature.parts.push_back(SignaturePart::field(std::move(name)));
    signature.parts.push_back(SignaturePart::salt());
    return signature;
}

Signature Signature::codeOverText(std::string text) {
    Signature signature;
    signature.parts.push_back(SignaturePart::literal(std::move(text)));
    signature.parts.push_back(SignaturePart::salt());
    return signature;
}

std::string Signature::expected(const ServiceKeys& keys,
                                const std::function<std::string(const std::string&)>& fieldValue) const {
    // The parts are joined in list order with no separator, so reordering them changes the code:
    // for cityid 5 the hashed text is "5" directly followed by the salt.
    std::string text;
    for (const auto& part : parts) {
        switch (part.kind) {
        case SignaturePart::Kind::Field:
            text += fieldValue(part.text);
            break;
        case SignaturePart::Kind::Text:
            text += part.text;
            break;
        case SignaturePart::Kind::Key:
            text += keys.*(part.key);
            break;
        }
    }
    return md5Hex(text);
}

std::string md5Hex(std::string_view text) {
    return core::Digest::md5Hex(text);
}

} // namespace booking
