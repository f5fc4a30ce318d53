/*
 * Serves pictures by id and a handful of fixed HTML pages, and lists the pictures a JSON value
 * refers to. A picture request is answered from the uploads held in the service state when the id
 * is there, and otherwise from the shared picture maker. The listing reads ids and widths by the
 * same rules as the picture handler, so a picture made ahead of time matches the one a client
 * later asks for; a change to one side needs the same change on the other.
 */
#include "booking/MediaEndpoints.h"
#include "booking/FormFields.h"

#include "core/Hex.h"
#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace booking {

namespace {

// Accepts 1 to 64 ASCII letters, digits, "_" or "-". The explicit ranges keep the answer
// independent of the locale.
bool validPictureId(const std::string& id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// Goes by the leading bytes. The size tests come first so that the indexed bytes exist; whatever
// is neither JPEG nor GIF is labelled PNG.
std::string pictureType(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() > 3 && bytes[0] == 0xff && bytes[1] == 0xd8)
        return "image/jpeg";
    if (bytes.size() > 3 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F')
        return "image/gif";
    return "image/png";
}

Reply picture(Call& call, PictureMaker& pictures) {
    std::string id = call.value("id");
    // Ids that start with "missing" stand for pictures the image host has lost.
    if (!validPictureId(id) || core::text::hasPrefix(id, "missing"))
        return Reply::notFound();
    // Uploads come before generated pictures and leave with their stored bytes, so the asked width
    // "s" has no effect on them.
    auto uploaded = call.state().uploadedPictures.find(id);
    if (uploaded != call.state().uploadedPictures.end()) {
        const auto& bytes = uploaded->second;
        return Reply::data(pictureType(bytes), std::string(bytes.begin(), bytes.end()));
    }
    int width = call.intValue("s", MediaEndpoints::kDefaultPictureWidth);
    PictureMaker::Picture made = pictures.picture(id, width);
    Reply reply = Reply::data(made.contentType, std::move(made.bytes));
    // 604800 seconds is 7 days. Only generated pictures carry this header; the upload branch above
    // returns without it.
    reply.headers.emplace_back("Cache-Control", "max-age=604800");
    return reply;
}

// Title and text go into the markup as they stand, so callers have to pass text that is already
// valid HTML.
Reply page(Call& call, const std::string& title, const std::string& text) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                       "</title></head><body><h1>" + title + "</h1><p>" + text + "</p><p><a href=\"" +
                       call.serverBase() + "/helper/index.php\">帮助中心</a></p></body></html>";
    return Reply::data("text/html;charset=utf-8", html);
}

// Percent-encodes every byte but ASCII letters, digits and "-._~".
std::string percentEncoded(const std::string& text) {
    std::string out;
    // The unsigned type matters: UTF-8 bytes above 0x7f could be negative as plain char, which
    // std::isalnum does not accept.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: "北" is the bytes E5 8C 97 and becomes "%E5%8C%97".
            out += core::Hex::digit(c >> 4, core::Hex::Case::Upper);
            out += core::Hex::digit(c, core::Hex::Case::Upper);
        }
    }
    return out;
}

// The topics page of the guide tab: its links carry the app's commands in
// their query ("jump=1" a hotel, "jump=0"/"jump=2" the tab bar, "jump=3"
// sharing), beside a hotel link whose command stands second and one on
// another host name of this server, which the app must treat as pages.
// Where a shared topic leads: the public site, not this stand-in.
constexpr const char* kPublicSpringPage = "http://m.lirvo.example/topic/spring.php";

Reply topicPage(Call& call) {
    const std::string base = call.serverBase();
    std::string otherHost = base;
    if (auto at = otherHost.find("127.0.0.1"); at != std::string::npos)
        otherHost.replace(at, 9, "localhost");
    const std::string page = "/topic/index_bak.php";
    const std::string hotel = "id=1001&hotelname=" + percentEncoded("曦湾度假(北京松涛店)") +
                              "&cityname=" + percentEncoded("北京") + "&xingji=" + percentEncoded("豪华型") +
                              "&min_jiage=788&baidu_lat=39.898782&baidu_lng=116.443883";
    // The shared link is itself an address, so it is encoded whole; its ":" and "/" then stay
    // inside the one "link" value.
    const std::string share = "title=" + percentEncoded("专题活动") +
                              "&content=" + percentEncoded("本周推荐的酒店与特惠活动") +
                              "&link=" + percentEncoded(kPublicSpringPage);
    auto link = [](const std::string& href, const std::string& text) {
        return "<p><a href=\"" + href + "\">" + text + "</a></p>";
    };
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>专题活动</title>"
                       "<script>document.title = \"<p>脚本</p>\";</script></head><body><h1>专题活动</h1>"
                       "<p>本周推荐的酒店与特惠活动。</p>";
    html += link(base + page + "?jump=1&" + hotel, "曦湾度假(北京松涛店)");
    html += link(base + page + "?jump=0", "全屏浏览");
    html += link(base + page + "?jump=2", "退出全屏");
    html += link(base + page + "?jump=3&" + share, "分享给好友");
    html += link(base + "/topic/weekend.php?id=1001&jump=1", "周末特惠");
    html += link(otherHost + page + "?jump=1&" + hotel, "合作酒店");
    html += "</body></html>";
    return Reply::data("text/html;charset=utf-8", html);
}

// `prefix` is the picture address's path and its "?".
void collectPictures(const Json& value, std::string_view prefix, std::vector<PictureMaker::Wanted>& out) {
    // Objects and arrays are both walked through their values, so addresses are found at any
    // depth; numbers, booleans and nulls are passed over.
    if (value.is_structured()) {
        for (const Json& inner : value)
            collectPictures(inner, prefix, out);
        return;
    }
    if (!value.is_string())
        return;
    const std::string& text = value.get_ref<const std::string&>();
    // The prefix may stand anywhere in the text, so addresses with and without a host both match.
    // Only its first occurrence in a string is read.
    const std::size_t at = text.find(prefix);
    if (at == std::string::npos)
        return;
    // Read as the picture address itself reads it; the maker clamps the width.
    const FormFields query = FormFields::parse(std::string_view(text).substr(at + prefix.size()));
    const std::string* id = query.find("id");
    if (!id || !validPictureId(*id) || core::text::hasPrefix(*id, "missing"))
        return;
    const std::string* size = query.find("s");
    // A missing or empty "s" means the default width of 160.
    const int width =
        size && !size->empty() ? core::text::intValue(*size) : MediaEndpoints::kDefaultPictureWidth;
    // Clamping comes before the duplicate check, so two addresses asking for different widths
    // above the maximum yield one entry.
    PictureMaker::Wanted wanted{*id, std::clamp(width, PictureMaker::kMinWidth, PictureMaker::kMaxWidth)};
    if (std::find(out.begin(), out.end(), wanted) == out.end())
        out.push_back(std::move(wanted));
}

} // namespace

std::vector<PictureMaker::Wanted> MediaEndpoints::picturesNamedIn(const Json& value) {
    std::vector<PictureMaker::Wanted> out;
    // The temporary prefix string lives until this call returns, which keeps the view of it valid
    // through the whole recursion.
    collectPictures(value, std::string(kPicturePath) + "?", out);
    return out;
}

void MediaEndpoints::addTo(EndpointTable& table, std::shared_ptr<PictureMaker> pictures) {
    table.add({"GET", kPicturePath, {"id"}, std::nullopt, [pictures](Call& call) {
                   return picture(call, *pictures);
               }});
    struct Page {
        const char* path;
        const char* title;
        const char* text;
    };
    static const Page kPages[] = {
        {"/helper/index.php", "帮助中心", "如何预订、如何取消订单、如何获得奖金。"},
        {"/topic/spring.php", "春季住店返现活动", "活动期间入住指定酒店可获返现。"},
        {"/topic/weekend.php", "周末特惠", "周五、周六入住享特别价格。"},
        {"/topic/comment.php", "点评送奖金", "入住后发表点评，审核通过即返奖金。"},
        {"/store/lirvo", "Lirvo酒店预订", "最新版本的下载页面。"},
        {"/store/tuji", "途记", "记录每一段旅程。"},
        {"/store/tianqi", "随行天气", "出行前看看天气。"},
        {"/store/piao", "票小二", "火车票余票提醒。"},
        {"/", "Lirvo旅行", "酒店预订服务。"},
    };
    table.add({"ANY", "/topic/index_bak.php", {}, std::nullopt, topicPage});
    for (const auto& p : kPages) {
        // The handler outlives this loop, so it captures its own copies of both strings;
        // references to these locals would dangle.
        std::string title = p.title;
        std::string text = p.text;
        table.add(
            {"ANY", p.path, {}, std::nullopt, [title, text](Call& call) { return page(call, title, text); }});
    }
}

} // namespace booking
