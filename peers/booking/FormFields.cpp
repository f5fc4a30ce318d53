/*
 * Turns a query string or form body into an ordered list of decoded name and value pairs and looks
 * them up by name.
 */
#include "booking/FormFields.h"

#include "core/Hex.h"

namespace booking {

namespace {} // namespace

std::string FormFields::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size()) {
            int high = core::Hex::digitValue(text[i + 1]);
            int low = core::Hex::digitValue(text[i + 2]);
            // A failed digit emits just the '%', and the characters after it are read again as
            // ordinary input, so "%+1" becomes "% 1".
            if (high < 0 || low < 0) {
                out += c;
                continue;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The text is split before it is decoded, so an escaped separator stays data: "a=1%262" gives one
// field with the value "1&2". Repeated names are all kept.
FormFields FormFields::parse(std::string_view encoded) {
    FormFields fields;
    std::size_t start = 0;
    while (start <= encoded.size()) {
        std::size_t end = encoded.find('&', start);
        if (end == std::string_view::npos)
            end = encoded.size();
        std::string_view segment = encoded.substr(start, end - start);
        if (!segment.empty()) {
            std::size_t equals = segment.find('=');
            if (equals == std::string_view::npos)
                fields.add(decode(segment), {});
            else
                fields.add(decode(segment.substr(0, equals)), decode(segment.substr(equals + 1)));
        }
        // When no '&' is left, end is the length of the text, so start moves past it and the loop
        // stops.
        start = end + 1;
    }
    return fields;
}

// The pointer leads into the stored list, so a later add may invalidate it.
const std::string* FormFields::find(std::string_view name) const {
    for (const auto& field : m_items) {
        if (field.name == name)
            return &field.value;
    }
    return nullptr;
}

std::string FormFields::value(std::string_view name) const {
    const std::string* found = find(name);
    return found ? *found : std::string{};
}

std::vector<std::string> FormFields::names() const {
    std::vector<std::string> result;
    result.reserve(m_items.size());
    for (const auto& field : m_items)
        result.push_back(field.name);
    return result;
}

} // namespace booking
