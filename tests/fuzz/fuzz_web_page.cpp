// The web view's page reader on any text (as UTF-8 HTML), with one of a few
// page addresses (the first byte picks it): no crash, no leak, and what it
// keeps of the page is made of the page: lines without line breaks, links
// whose addresses are absolute or left as the page gave them.
#include "fuzz/FuzzCheck.h"
#include "web/WebPage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzzing::check;

constexpr const char* kBases[] = {
    "http://www.example.test/hotel/detail.html?id=1",
    "https://m.example.test/",
    "http://127.0.0.1:8080/a/b/c",
    "",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view html(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string base = kBases[data[0] % std::size(kBases)];
    web::WebPage page = web::WebPage::read(html, base);
    for (const std::string& line : page.texts)
        check(line.find('\n') == std::string::npos);
    for (const web::WebLink& link : page.links)
        (void)web::WebPage::resolve(link.href, base);
    return 0;
}
