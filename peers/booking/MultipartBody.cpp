/*
 * Splits a raw multipart/form-data body into its parts without altering a byte of their data. A
 * caller takes the boundary from the content type with boundaryOf and hands it to parse, which
 * walks the body from delimiter to delimiter; both read header parameters through the same helper.
 * Nothing is kept between calls, and a malformed body gives nullopt, not the parts read so far.
 */
#include "booking/MultipartBody.h"

#include <cctype>

namespace booking {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of `name` among the ";"-separated parameters of a header value.
std::optional<std::string> parameter(std::string_view value, std::string_view name) {
    // Starting at the first semicolon keeps the leading token, such as form-data, from being taken
    // for a parameter. Keys are lowered before the comparison, so `name` has to be passed in lower
    // case.
    std::size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        std::size_t equals = value.find('=', i);
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string key = lower(trim(value.substr(i, equals - i)));
        std::size_t at = equals + 1;
        std::string text;
        if (at < value.size() && value[at] == '"') {
            ++at;
            while (at < value.size() && value[at] != '"') {
                // The backslash is dropped and the character after it taken as it stands, so an
                // escaped quote joins the text instead of ending it.
                if (value[at] == '\\' && at + 1 < value.size())
                    ++at;
                text += value[at++];
            }
            ++at; // the closing quote
        } else {
            std::size_t end = value.find(';', at);
            text = std::string(
                trim(value.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
            at = end == std::string_view::npos ? value.size() : end;
        }
        if (key == name)
            return text;
        // A semicolon inside quotes has already been passed over here, so it cannot cut a file
        // name in two.
        i = value.find(';', at);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> MultipartBody::boundaryOf(std::string_view contentType) {
    if (lower(contentType.substr(0, 19)) != "multipart/form-data")
        return std::nullopt;
    std::optional<std::string> boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->empty())
        return std::nullopt;
    return boundary;
}

std::optional<std::vector<UploadedFile>> MultipartBody::parse(std::string_view body,
                                                              std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    std::vector<UploadedFile> parts;
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos)
        return std::nullopt;
    at += delimiter.size();
    while (true) {
        if (body.substr(at, 2) == "--")
            return parts; // the closing delimiter
        if (body.substr(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const std::size_t headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string_view::npos)
            return std::nullopt;
        UploadedFile part;
        bool named = false;
        std::string_view head = body.substr(at, headEnd - at);
        while (!head.empty()) {
            std::size_t lineEnd = head.find("\r\n");
            std::string_view line = head.substr(0, lineEnd);
            // The last header line has no line break of its own, because headEnd stops before it;
            // head then becomes empty and ends the loop.
            head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                return std::nullopt;
            const std::string name = lower(trim(line.substr(0, colon)));
            std::string_view value = trim(line.substr(colon + 1));
            if (name == "content-disposition") {
                if (std::optional<std::string> field = parameter(value, "name")) {
                    part.field = *field;
                    named = true;
                }
                // A missing file name and an empty one both end up as "".
                part.fileName = parameter(value, "filename").value_or("");
            } else if (name == "content-type") {
                part.contentType = std::string(value);
            }
        }
        if (!named)
            return std::nullopt;
        const std::size_t dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so data that ends in its own
        // CRLF keeps it. For an empty part, next equals dataStart.
        const std::size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string_view::npos)
            return std::nullopt;
        part.data = std::string(body.substr(dataStart, next - dataStart));
        parts.push_back(std::move(part));
        // With boundary "XY" the delimiter is "--XY", so this lands 6 bytes past next, on the CRLF
        // or "--" that the loop tests first.
        at = next + 2 + delimiter.size();
    }
}

} // namespace booking
