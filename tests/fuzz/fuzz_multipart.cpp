// The booking stand-in's multipart/form-data reader on any body and content
// type (the first byte sets where the content type ends): no crash, no leak;
// a body that reads gives parts whose bytes lie inside it, and rewriting it
// with nothing replaced gives the body back byte for byte.
#include "booking/MultipartBody.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t typeLength = std::min<std::size_t>(data[0], rest.size());
    std::string_view contentType = rest.substr(0, typeLength);
    std::string_view body = rest.substr(typeLength);

    std::optional<std::string> boundary = booking::MultipartBody::boundaryOf(contentType);
    // A content type without a usable boundary still lets the body be tried
    // with one taken from its own first line.
    std::string guessed;
    if (!boundary) {
        if (body.starts_with("--")) {
            std::size_t end = body.find("\r\n");
            guessed = std::string(body.substr(2, end == std::string_view::npos ? 0 : end - 2));
        }
    }
    const std::string& used = boundary ? *boundary : guessed;

    auto parts = booking::MultipartBody::parse(body, used);
    std::size_t partBytes = 0;
    if (parts)
        for (const auto& part : *parts)
            partBytes += part.data.size();
    if (parts)
        check(partBytes <= body.size());

    auto same = booking::MultipartBody::rewrite(
        body, used, [](const booking::UploadedFile&) { return std::optional<std::string>(); });
    check(same.has_value() == parts.has_value());
    if (same)
        check(*same == body);
    auto shrunk = booking::MultipartBody::rewrite(body, used, [](const booking::UploadedFile& part) {
        return part.fileName.empty() ? std::optional<std::string>() : std::optional<std::string>("x");
    });
    check(shrunk.has_value() == parts.has_value());
    return 0;
}
