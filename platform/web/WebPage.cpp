/*
 * Turns an HTML text into a title, lines of text and links in one forward pass, without building a
 * tree. WebPage::read gathers raw text in buffers and cleans a buffer when its line or link ends,
 * the title at the end of the page: decodeEntities first, then collapse. Link addresses are cut
 * out of the tag by attribute and made absolute by resolve. Malformed input raises no error: it
 * stays as text or is skipped, and what was gathered before it is kept.
 */
#include "WebPage.h"

#include "core/Hex.h"

#include <cctype>
#include <cstdint>

namespace web {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Writes one code point as one to four bytes, by its size. U+20AC takes three: 0x20AC >> 12 is 2
// and gives E2, the middle six bits are 2 and give 82, the low six are 0x2C and give AC.
void appendUtf8(std::string& out, std::uint32_t code) {
    // Surrogates and codes above 0x10FFFF have no valid UTF-8 form, and zero would put a NUL byte
    // into the text, so they become the replacement character U+FFFD.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The common named entities and every numeric one; anything else stays as written.
std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        std::size_t end = text.find(';', i);
        // At most nine characters may stand between the ampersand and the semicolon, enough for
        // "#x10FFFF". This keeps a bare ampersand from pairing with a semicolon much further on.
        if (end == std::string_view::npos || end - i > 10) {
            out += '&';
            continue;
        }
        std::string_view name = text.substr(i + 1, end - i - 1);
        bool known = true;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos" || name == "#39")
            out += '\'';
        else if (name == "nbsp")
            out += ' ';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            std::uint32_t code = 0;
            std::string_view digits = name.substr(hex ? 2 : 1);
            for (char c : digits) {
                int d = hex ? core::Hex::digitValue(c)
                            : (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1);
                // The bound is tested before each further digit, so the code cannot overflow 32
                // bits. A value that passes the bound only with its last digit still counts as
                // known, and appendUtf8 replaces it.
                if (d < 0 || code > 0x10FFFF) {
                    known = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            }
            if (known && !digits.empty())
                appendUtf8(out, code);
            else
                known = false;
        } else {
            known = false;
        }
        // Jumping to the semicolon means nothing is decoded twice: "&amp;lt;" gives "&lt;", not
        // "<". After an unknown name reading goes on right behind the ampersand, so in "a & b
        // &lt;" the second reference is still decoded.
        if (known)
            i = end;
        else
            out += '&';
    }
    return out;
}

// White space runs become one blank; the ends are trimmed.
std::string collapse(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // A blank is only noted here and written before the next visible character. None is
            // noted at the start and none is written at the end, which trims both.
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Tags that end the current text line in WebPage::read, whether opening or closing. Table cells
// count, so "<td>1</td><td>2</td>" reads as two lines. The name must be in lower case.
bool isBlockTag(const std::string& name) {
    static const char* kBlocks[] = {"p",    "div",   "br",      "li",      "ul",     "ol",     "h1",
                                    "h2",   "h3",    "h4",      "h5",      "h6",     "tr",     "td",
                                    "th",   "table", "section", "article", "header", "footer", "nav",
                                    "body", "title", "hr",      "dt",      "dd",     "form",   "a"};
    for (const char* block : kBlocks)
        if (name == block)
            return true;
    return false;
}

// The value of one attribute in a tag's text ("a href=\"x\" class=y"), or "".
std::string attribute(std::string_view tag, const std::string& wanted, bool* found) {
    *found = false;
    std::size_t i = 0;
    while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i])))
        ++i; // the tag name
    while (i < tag.size()) {
        while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '/'))
            ++i;
        std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        std::string name = lower(tag.substr(nameStart, i - nameStart));
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        std::string value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                char quote = tag[i++];
                std::size_t end = tag.find(quote, i);
                // Without a closing quote the value runs to the end of the tag; i then lands one
                // past the end, which the loop conditions allow for.
                if (end == std::string_view::npos)
                    end = tag.size();
                value = std::string(tag.substr(i, end - i));
                i = end + 1;
            } else {
                std::size_t start = i;
                while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i])))
                    ++i;
                value = std::string(tag.substr(start, i - start));
            }
        }
        if (name.empty())
            break;
        // The first attribute of that name wins. `found` tells an attribute without a value, as in
        // "a href", from an absent one, since both return an empty string.
        if (name == wanted) {
            *found = true;
            return decodeEntities(value);
        }
    }
    return {};
}

} // namespace

std::string WebPage::resolve(const std::string& href, const std::string& baseUrl) {
    const std::size_t colon = href.find(':');
    const std::size_t firstSpecial = href.find_first_of("/?#");
    if (colon != std::string::npos && (firstSpecial == std::string::npos || colon < firstSpecial))
        return href; // has its own scheme
    const std::size_t schemeEnd = baseUrl.find("://");
    if (schemeEnd == std::string::npos)
        return href;
    if (href.rfind("//", 0) == 0)
        return baseUrl.substr(0, schemeEnd + 1) + href;
    const std::size_t pathStart = baseUrl.find('/', schemeEnd + 3);
    const std::string origin = pathStart == std::string::npos ? baseUrl : baseUrl.substr(0, pathStart);
    if (!href.empty() && href[0] == '/')
        return origin + href;
    std::string base = pathStart == std::string::npos ? "/" : baseUrl.substr(pathStart);
    // The query has to go before the last slash is looked for, because a query such as "?u=/x/y"
    // holds slashes of its own.
    base = base.substr(0, base.find_first_of("?#"));
    if (href.empty())
        return origin + base;
    if (href[0] == '?' || href[0] == '#')
        return origin + base + href;
    return origin + base.substr(0, base.rfind('/') + 1) + href;
}

WebPage WebPage::read(std::string_view html, const std::string& baseUrl) {
    WebPage page;
    std::string line;     // the text line being read
    std::string linkText; // the text of the open link
    std::string linkHref; // its address, while a link is open
    bool inLink = false;
    bool inTitle = false;
    std::string title;

    // Entities are decoded before white space is collapsed, so a blank written as an entity folds
    // with its neighbours. Empty lines are dropped, which lets tags end a line freely: "</p><p>"
    // calls this twice and adds one line at most.
    auto endLine = [&] {
        std::string text = collapse(decodeEntities(line));
        if (!text.empty())
            page.texts.push_back(std::move(text));
        line.clear();
    };

    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            std::size_t next = html.find('<', i);
            if (next == std::string_view::npos)
                next = html.size();
            std::string_view run = html.substr(i, next - i);
            if (inTitle)
                title.append(run);
            else
                line.append(run);
            if (inLink)
                linkText.append(run);
            i = next;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        std::size_t end = html.find('>', i);
        if (end == std::string_view::npos)
            break; // an unfinished tag ends the page
        std::string_view tag = html.substr(i + 1, end - i - 1);
        i = end + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        std::string_view body = closing ? tag.substr(1) : tag;
        std::size_t nameEnd = 0;
        while (nameEnd < body.size() && !std::isspace(static_cast<unsigned char>(body[nameEnd])) &&
               body[nameEnd] != '/')
            ++nameEnd;
        const std::string name = lower(body.substr(0, nameEnd));
        if (name.empty() || name[0] == '!' || name[0] == '?')
            continue;
        // Script and style contents are skipped as a whole, because a '<' in them starts no tag.
        // Only the element's own closing tag, in any letter case, ends them; without one the rest
        // of the page is skipped.
        if (!closing && (name == "script" || name == "style")) {
            const std::string closeTag = "</" + name;
            std::size_t at = i;
            while (true) {
                at = html.find("</", at);
                if (at == std::string_view::npos || lower(html.substr(at, closeTag.size())) == closeTag)
                    break;
                at += 2;
            }
            if (at == std::string_view::npos) {
                i = html.size();
            } else {
                std::size_t closeEnd = html.find('>', at);
                i = closeEnd == std::string_view::npos ? html.size() : closeEnd + 1;
            }
            continue;
        }
        if (name == "title") {
            inTitle = !closing;
            continue;
        }
        if (name == "a") {
            if (inLink) { // a link ends at the next link's start as at its own end
                page.links.push_back({collapse(decodeEntities(linkText)), linkHref});
                inLink = false;
            }
            // A link's start and end both end the line, so "See <a href=x>this</a> now" gives
            // three lines.
            endLine();
            if (!closing) {
                bool hasHref = false;
                std::string href = attribute(body, "href", &hasHref);
                if (hasHref) {
                    inLink = true;
                    linkText.clear();
                    linkHref = resolve(href, baseUrl);
                }
            }
            continue;
        }
        if (isBlockTag(name))
            endLine();
    }
    // The page may stop inside a link or a line; both are kept as if they had been closed.
    if (inLink)
        page.links.push_back({collapse(decodeEntities(linkText)), linkHref});
    endLine();
    page.title = collapse(decodeEntities(title));
    return page;
}

} // namespace web
