#include "booking/ReplyScript.h"

namespace booking {

namespace {

std::string reasonOf(int status) {
    switch (status) {
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Time-out";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

} // namespace

FailAnswer FailAnswer::of(FailBody kind, int status) {
    switch (kind) {
    case FailBody::Empty:
        return {"", "text/plain"};
    case FailBody::Json:
        return {"{}", "application/json;charset=utf-8"};
    case FailBody::Html: {
        const std::string title = std::to_string(status) + " " + reasonOf(status);
        return {"<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<center><h1>" + title +
                    "</h1></center>\r\n<hr><center>gateway</center>\r\n</body>\r\n</html>\r\n",
                "text/html"};
    }
    }
    return {"", "text/plain"};
}

std::string FailAnswer::wordOf(FailBody kind) {
    switch (kind) {
    case FailBody::Empty:
        return "";
    case FailBody::Json:
        return "{}";
    case FailBody::Html:
        return "html";
    }
    return "";
}

std::optional<FailBody> FailAnswer::named(const std::string& word) {
    // Goes through wordOf, so the words are written down in one place; an empty word names Empty,
    // and an unknown one gives nullopt.
    for (FailBody kind : {FailBody::Empty, FailBody::Json, FailBody::Html}) {
        if (wordOf(kind) == word)
            return kind;
    }
    return std::nullopt;
}

std::string firstHalfOf(const std::string& body) {
    // For "a中", 4 bytes, the middle is 2, inside the second character, so the end moves back to 1
    // and "a" is returned. An empty body stays empty.
    std::size_t end = body.size() / 2;
    // Back to the start of a character: a byte 10xxxxxx continues one.
    while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80)
        --end;
    return body.substr(0, end);
}

} // namespace booking
