/*
 * Picks the command out of a mobile page's link, compares the link's host with the configured one
 * and turns a query into a hotel record. The text work rests on two helpers, split and queryOf,
 * and nothing is kept between calls. A hotel link goes through trustedCommand, then queryValues,
 * then hotelFromQuery. The last two do not look at the host, so the caller has to test the command
 * first.
 */
#include "user/InPageLink.h"

#include "core/Settings.h"
#include "foundation/encoding/UrlEncoding.h"
#include "net/HttpUrl.h"

#include <vector>

namespace lirvo {

namespace {

// Gives at least one piece even for empty text, so front() on the result needs no check. Empty
// pieces are kept: "a&&b" split at "&" gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

std::string queryOf(const std::string& url) {
    std::vector<std::string> parts = split(url, '?');
    return parts.size() < 2 ? std::string() : parts[1];
}

} // namespace

std::string InPageLink::mobileWebHost() {
    return core::Settings::string(kMobileWebHostKey, kDefaultMobileWebHost);
}

bool InPageLink::isOnMobileWebHost(const std::string& url) {
    // Both sides are parsed rather than compared as text, so a path or query after the host makes
    // no difference. An address or a setting that does not parse counts as no match.
    std::optional<net::HttpUrl> link = net::HttpUrl::parse(url);
    std::optional<net::HttpUrl> host = net::HttpUrl::parse(mobileWebHost());
    return link && host && link->scheme() == host->scheme() && link->host() == host->host() &&
           link->port() == host->port();
}

std::string InPageLink::command(const std::string& url) {
    if (url.find('?') == std::string::npos)
        return {};
    return split(queryOf(url), '&').front();
}

std::string InPageLink::trustedCommand(const std::string& url) {
    return isOnMobileWebHost(url) ? command(url) : std::string();
}

core::Value InPageLink::queryValues(const std::string& url) {
    core::Value values = core::Value::dictionary();
    for (const std::string& piece : split(queryOf(url), '&')) {
        // "b=" has two parts and sets b to an empty string, while "c" has one and "d=1=2" has
        // three, so both are skipped. An empty query leaves the dictionary empty.
        std::vector<std::string> pair = split(piece, '=');
        if (pair.size() == 2)
            values.set(pair[0], core::Value(pair[1]));
    }
    return values;
}

core::Value InPageLink::decoded(const core::Value& values, const std::string& key) {
    const core::Value& value = values[key];
    if (!value.isString())
        return {};
    std::optional<std::string> text = encoding::URLDecodedString(value.asString());
    return text ? core::Value(*text) : core::Value();
}

std::shared_ptr<HotelItem> InPageLink::hotelFromQuery(const core::Value& values) {
    auto item = std::make_shared<HotelItem>();
    auto plain = [&](const char* key) { return values[key]; };
    auto text = [&](const char* key) { return decoded(values, key); };
    item->hotelId = plain("id");
    item->hotelName = text("hotelname");
    item->hotelPicture = plain("picture");
    item->hotelMinPicture = plain("pic153");
    item->hotelEsdName = text("esdname");
    item->hotelEareaName = text("eareaname");
    item->hotelXingji = text("xingji");
    item->hotelPrice = plain("min_jiage");
    item->hotelLng = plain("lng");
    item->hotelLat = plain("lat");
    // Crosswise, as every hotel record of the app is filled.
    item->hotelBdLng = plain("baidu_lat");
    item->hotelBdLat = plain("baidu_lng");
    item->hotelScores = plain("comment_scores");
    item->hotelEcityId = plain("ecityid");
    item->hotelCityName = text("cityname");
    item->hotelJuLi = plain("juli");
    item->hotelWifi = plain("wifi");
    item->hotelCarpark = plain("carpark");
    item->hotelFanXian = plain("fanxian");
    item->hotelShortName = text("shortname");
    item->hotelAddress = text("address");
    item->hotelcommentTotle = plain("comment_count");
    item->hotelZx = text("zhuangxiu");
    return item;
}

} // namespace lirvo
