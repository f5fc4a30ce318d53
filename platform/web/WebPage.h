#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace web {

// What the web view keeps of a page: no layout and no scripts, only what a
// reader of the page would name. The reader strips the tags: the title, the
// visible lines of text (a block element or a line break ends a line) and
// the links with their text and their address made absolute.
struct WebLink {
    std::string text;
    std::string href; // absolute
};

struct WebPage {
    std::string title;
    std::vector<std::string> texts; // visible lines, link texts included, in page order
    std::vector<WebLink> links;

    // Reads an HTML text (UTF-8). Relative link addresses are resolved
    // against `baseUrl`. Script and style contents are never text.
    static WebPage read(std::string_view html, const std::string& baseUrl);
    // An address of the page made absolute against the page's own address.
    static std::string resolve(const std::string& href, const std::string& baseUrl);
};

} // namespace web
