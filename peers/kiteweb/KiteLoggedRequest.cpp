/*
 * Looks up and prints the fields of a logged request and masks secrets in raw query, form or
 * cookie text. Both maskers run the same piece-by-piece loop and differ in separator, blank
 * handling and the test for a secret name. The lookups return the first match in arrival order,
 * and an absent name gives an empty string.
 */
#include "kiteweb/KiteLoggedRequest.h"

#include <algorithm>
#include <cctype>

namespace kiteweb {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const std::string* find(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

// Masks the value of each secret "name=value" piece between separators.
std::string maskPieces(std::string_view text, char separator, bool trimBlanks,
                       bool (*secret)(std::string_view)) {
    // With '&' as separator, "access_token=abc&format=json" becomes
    // "access_token=***&format=json"; separators and other pieces are copied unchanged.
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view piece = text.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        std::string_view name = equals == std::string_view::npos ? piece : piece.substr(0, equals);
        std::string_view bareName = name;
        // Blanks are skipped only for the comparison. In "skey=1; _oskey=abc" the second piece
        // starts with a blank, is still recognized, and comes out as " _oskey=***".
        while (trimBlanks && !bareName.empty() && bareName.front() == ' ')
            bareName.remove_prefix(1);
        if (equals != std::string_view::npos && secret(bareName))
            out += std::string(name) + "=" + KiteLoggedRequest::kMask;
        else
            out += piece;
        if (end == text.size())
            break;
        out += separator;
        start = end + 1;
    }
    return out;
}

bool isCookieSecret(std::string_view name) {
    // Cookies have one more secret name than forms and queries; the comparison is exact, including
    // case.
    return name == "_oskey" || name == "skey" || name == "access_token";
}

} // namespace

std::vector<std::string> KiteLoggedRequest::paramNames() const {
    std::vector<std::string> names;
    // A name that was sent twice is listed twice, in the order of the fields.
    for (const auto& [key, value] : params())
        names.push_back(key);
    return names;
}

std::string KiteLoggedRequest::param(std::string_view name) const {
    // The form wins whatever the method is, even when its value is empty, since the test is on the
    // pointer and not on the text.
    if (const std::string* value = find(form, name))
        return *value;
    if (const std::string* value = find(query, name))
        return *value;
    return {};
}

bool KiteLoggedRequest::has(std::string_view name) const {
    // Tells a parameter sent empty from one not sent at all; param() returns "" for both.
    return find(form, name) != nullptr || find(query, name) != nullptr;
}

std::string KiteLoggedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameIgnoringCase(key, name))
            return value;
    }
    return {};
}

std::string KiteLoggedRequest::summary() const {
    std::string line = method + " " + path;
    std::string pairs;
    for (const auto& [key, value] : params()) {
        if (!pairs.empty())
            pairs += "&";
        pairs += key + "=" + value;
    }
    for (const auto& file : files) {
        if (!pairs.empty())
            pairs += "&";
        pairs += file.field + "=<file " + file.fileName + ", " + std::to_string(file.data.size()) + " bytes>";
    }
    if (!pairs.empty())
        line += " " + pairs;
    return line;
}

bool KiteLoggedRequest::isSecret(std::string_view name) {
    return name == "access_token" || name == "skey";
}

std::string KiteLoggedRequest::maskEncoded(std::string_view encoded) {
    return maskPieces(encoded, '&', false, &KiteLoggedRequest::isSecret);
}

std::string KiteLoggedRequest::maskCookie(std::string_view cookie) {
    return maskPieces(cookie, ';', true, &isCookieSecret);
}

} // namespace kiteweb
