// The URL parser, reference resolution and the percent codecs on any text: no
// crash, no leak, no read past the input; a parsed URL recomposes to text that
// parses to the same URL, and escaping then unescaping gives the text back.
#include "core/Text.h"
#include "core/Url.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

void inspect(const core::Url& url) {
    (void)url.user();
    (void)url.password();
    (void)url.lastPathComponent();
    (void)url.pathExtension();
    (void)url.requestTarget();
    if (auto port = url.port())
        check(*port >= 0 && *port <= 65535);
    auto again = core::Url::parse(url.absoluteString());
    check(again.has_value());
    check(*again == url);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto url = core::Url::parse(text);
    if (url)
        inspect(*url);

    static const auto base = core::Url::parse("http://user:pw@api.example.test:8080/a/b/c;p?q=1#f");
    check(base.has_value());
    auto resolved = core::Url::resolve(*base, text);
    check(resolved.has_value() == url.has_value() || (text.empty() && resolved.has_value()));
    if (resolved) {
        check(resolved->isAbsolute());
        check(resolved->path() != "/.." && !resolved->path().starts_with("/../"));
        inspect(*resolved);
    }

    auto unescaped = core::Url::percentUnescape(text);
    if (unescaped)
        check(core::text::isValidUtf8(*unescaped));
    if (core::text::isValidUtf8(text)) {
        for (std::string_view kept :
             {std::string_view(""), std::string_view("-._~"), std::string_view("-._~:/?#[]@!$&'()*+,;= ")}) {
            std::string escaped = core::Url::percentEscape(text, kept);
            check(core::Url::percentUnescape(escaped) == std::string(text));
        }
    }
    return 0;
}
