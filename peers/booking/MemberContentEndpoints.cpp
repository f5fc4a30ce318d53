/*
 * Lets members comment on their stays and upload photos, and lists both back to them. Every
 * handler but the plain image post first resolves the logged-in member and refuses without one.
 * Comments and stay photos are kept on the order itself, while picture bytes go into a map of the
 * service state under the photo's id, where the picture address finds them. Posting handlers
 * finish all their checks before they change anything, so a refused call leaves no trace in the
 * state.
 */
#include "booking/MemberContentEndpoints.h"

#include "booking/DayText.h"
#include "booking/HotelFacts.h"
#include "booking/RequestCode.h"
#include "core/Text.h"

#include <algorithm>
#include <map>

namespace booking {

namespace {

using F = HotelFacts;

const char* const kMemberLoginExpired = "登录已失效，请重新登录";

// Everything but "1" and "-1" reads as the neutral verdict; among the values postComment accepts,
// that is "0".
std::string verdict(const std::string& haoping) {
    if (haoping == "1")
        return "好评";
    if (haoping == "-1")
        return "差评";
    return "中评";
}

// The condition for both commenting and uploading stay photos: the guest has checked in, whether
// or not the stay is over.
bool hasStayed(const Order& order) {
    return order.status == kOrderCheckedIn || order.status == kOrderCheckedOut;
}

std::string roomTitle(const Catalog& catalog, const Order& order) {
    const Json* hotel = catalog.hotel(order.hid);
    const Json* room = hotel ? catalog.room(*hotel, order.rid) : nullptr;
    return room ? F::text(*room, "title") : std::string();
}

std::string hotelName(const Catalog& catalog, const Order& order) {
    const Json* hotel = catalog.hotel(order.hid);
    return hotel ? F::text(*hotel, "hotelname") : std::string();
}

// Wraps one page of the items under the key the caller names. A page below 1 is raised to 1, and
// "total" counts all items, not just those on the page.
Json pagedResult(Call& call, const std::vector<Json>& items, const char* listKey, int defaultPageSize) {
    int page = std::max(1, call.intValue("page", 1));
    int pages = 0;
    Json slice = F::page(items, page, call.intValue("pagesize", defaultPageSize), &pages);
    Json result = Json::object();
    result["curpage"] = page;
    result["pages"] = pages;
    result["total"] = static_cast<int>(items.size());
    result[listKey] = std::move(slice);
    return result;
}

// "on": stays waiting for a comment; "off": stays already commented.
Reply commentList(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kMemberLoginExpired);
    // Any status other than "off", a missing one included, lists the stays still without a
    // comment.
    bool written = call.value("status") == "off";
    std::vector<Json> lists;
    for (const Order* order : call.state().ordersOf(user->userid)) {
        // Keeps an order when having a comment agrees with the list asked for: a commented stay
        // passes only for "off", an uncommented one only for the other list.
        if (!hasStayed(*order) || order->comment.has_value() != written)
            continue;
        Json entry = Json::object();
        entry["hotelname"] = hotelName(call.catalog(), *order);
        entry["orderid"] = order->orderid;
        entry["rztm1"] = order->tm1;
        if (order->comment) {
            entry["jiangjin"] = order->comment->jiangjin;
            entry["shenhe"] = order->comment->shenhe;
            entry["time"] = order->comment->time;
            entry["yuanyin"] = order->comment->yuanyin;
            entry["haoping"] = verdict(order->comment->haoping);
        } else {
            // A waiting stay shows this fixed amount; once commented, it shows the amount stored
            // with the comment.
            entry["jiangjin"] = "10";
        }
        lists.push_back(std::move(entry));
    }
    return Reply::ok(pagedResult(call, lists, "lists", 10));
}

// Takes one comment per stay. The checks run from login through ownership and stay to the form's
// fields, and the first that fails decides the message.
Reply postComment(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kMemberLoginExpired);
    Order* order = call.state().order(call.value("orderid"));
    // Another member's order gets the same answer as an unknown one, so the reply does not reveal
    // that it exists.
    if (order == nullptr || order->userid != user->userid)
        return Reply::fail("订单不存在");
    if (!hasStayed(*order))
        return Reply::fail("入住后才能点评");
    if (order->comment)
        return Reply::fail("该订单已点评");
    std::string haoping = call.value("haoping");
    if (haoping != "1" && haoping != "0" && haoping != "-1")
        return Reply::fail("请选择好评、中评或差评");
    for (const char* rating : {"price", "facilities", "location", "health"}) {
        // The default 0 lies outside 1 to 5, so a missing rating is refused just like one out of
        // range.
        int score = call.intValue(rating, 0);
        if (score < 1 || score > 5)
            return Reply::fail("请为酒店各项打分");
    }
    // Trimming comes before the empty test, so a comment of blanks alone is refused, and the
    // trimmed text is what gets stored.
    std::string content = core::text::trimWhitespaceAndNewlines(call.value("content"));
    if (content.empty())
        return Reply::fail("请填写点评内容");
    OrderComment comment;
    comment.haoping = haoping;
    // Ratings are stored as the text that was sent, not as the numbers checked above.
    comment.price = call.value("price");
    comment.facilities = call.value("facilities");
    comment.location = call.value("location");
    comment.health = call.value("health");
    comment.content = content;
    comment.time = DayText::dateTime(call.now());
    // From here on the order counts as commented: commentList moves it to the "off" list, a second
    // post is refused, and LegacyShapes::orderRecord reports "isdp" as "1".
    order->comment = comment;
    Json reply = Json::object();
    reply["isok"] = 1;
    reply["msg"] = "点评成功，审核通过后将返还奖金";
    reply["orderid"] = order->orderid;
    return Reply::json(reply);
}

Reply commentOfOrder(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kMemberLoginExpired);
    const Order* order = call.state().order(call.value("orderid"));
    if (order == nullptr || order->userid != user->userid)
        return Reply::fail("订单不存在");
    if (!order->comment)
        return Reply::fail("该订单尚未点评");
    const OrderComment& c = *order->comment;
    Json result = Json::object();
    result["hotelname"] = hotelName(call.catalog(), *order);
    result["facilities"] = c.facilities;
    result["price"] = c.price;
    result["location"] = c.location;
    result["health"] = c.health;
    // The raw code "1", "0" or "-1" goes out here, whereas commentList sends the verdict's label.
    result["haoping"] = c.haoping;
    result["content"] = c.content;
    result["tm1"] = order->tm1;
    result["tm2"] = order->tm2;
    return Reply::ok(result);
}

// The path has to match MediaEndpoints::kPicturePath, whose handler finds uploaded bytes by this
// id.
std::string photoAddress(const std::string& id, int size) {
    return "/interface/hotelpic.php?id=" + id + "&s=" + std::to_string(size);
}

// Groups the member's photos by hotel, over all stays. The vector keeps the order in which hotels
// first appear, because the map sorts by hotel id.
Reply photoHotels(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kMemberLoginExpired);
    std::vector<std::string> order;                                    // hotel ids, most recent stay first
    std::map<std::string, std::pair<std::size_t, std::string>> counts; // hid -> photos, latest upload
    for (const Order* stay : call.state().ordersOf(user->userid)) {
        if (stay->photos.empty())
            continue;
        // Only the first stay at a hotel inserts an entry; later ones add to it. Two stays with 3
        // and 2 photos give one hotel with "nums" of "5".
        auto [it, added] = counts.try_emplace(stay->hid, 0, std::string());
        if (added)
            order.push_back(stay->hid);
        it->second.first += stay->photos.size();
        // The times are compared as text, so this picks the latest only while the format sorts in
        // time order.
        for (const auto& photo : stay->photos)
            it->second.second = std::max(it->second.second, photo.uptime);
    }
    std::vector<Json> hotels;
    for (const auto& hid : order) {
        const Json* hotel = call.catalog().hotel(hid);
        Json entry = Json::object();
        entry["hid"] = hid;
        entry["hotelname"] = hotel ? F::text(*hotel, "hotelname") : std::string();
        entry["nums"] = std::to_string(counts[hid].first);
        entry["picture"] = hotel ? F::text(*hotel, "pic153") : std::string();
        entry["uptime"] = counts[hid].second;
        hotels.push_back(std::move(entry));
    }
    return Reply::ok(pagedResult(call, hotels, "hotels", 20));
}

// The label of a stay photo's category: photos are stored with the code an
// upload sends ("sid"); the wall shows the label. An unknown code has none.
std::string categoryLabel(const std::string& code) {
    static const std::pair<const char*, const char*> kCategories[] = {
        {"183", "酒店外观"}, {"187", "酒店大堂"},   {"221", "客房全景"},
        {"223", "舒服的床"}, {"225", "卫生间全景"}, {"238", "附近街景"},
        {"181", "附近美食"}, {"190", "早餐美食"},   {"275", "酒店其他"}};
    for (const auto& [known, label] : kCategories) {
        if (code == known)
            return label;
    }
    return {};
}

// Lists one entry per stay at the asked hotel, each with its own photos; stays without photos are
// left out.
Reply photoWall(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kMemberLoginExpired);
    std::string hotelId = call.value("hotelid");
    std::vector<Json> orders;
    for (const Order* stay : call.state().ordersOf(user->userid)) {
        if (stay->hid != hotelId || stay->photos.empty())
            continue;
        Json entry = Json::object();
        entry["orderid"] = stay->orderid;
        entry["rztm"] = stay->tm1;
        entry["xinghao"] = roomTitle(call.catalog(), *stay);
        entry["pics"] = Json::array();
        for (const auto& photo : stay->photos) {
            // Both addresses name the same photo and differ only in the width asked for. For
            // uploaded bytes the picture handler ignores that width.
            entry["pics"].push_back({{"bigpic", photoAddress(photo.id, 500)},
                                     {"pic", photoAddress(photo.id, 160)},
                                     {"jiangjin", photo.jiangjin},
                                     {"shenhe", photo.shenhe},
                                     {"type", categoryLabel(photo.type)},
                                     {"yuanyin", photo.yuanyin}});
        }
        orders.push_back(std::move(entry));
    }
    return Reply::ok(pagedResult(call, orders, "orders", 20));
}

// Recognises PNG, JPEG and GIF by their first bytes, not by file name or declared type. Data
// shorter than a signature simply compares unequal, so empty files are refused too.
bool isPicture(const std::string& bytes) {
    auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    return starts("\x89PNG\r\n\x1a\n") || starts("\xff\xd8\xff") || starts("GIF87a") || starts("GIF89a");
}

// Checks an uploaded picture; the refusal text when it cannot be kept.
std::string pictureProblem(const UploadedFile* file) {
    // The null test has to come first; a missing file gets the same message as one that is no
    // picture.
    if (file == nullptr || !isPicture(file->data))
        return "对不起，这里您只能上传图片文件！";
    // A file of exactly the maximum size is still accepted.
    if (file->data.size() > MemberContentEndpoints::kMaxPictureBytes)
        return "图片大小超过服务器限制!";
    return {};
}

// Returns the first file sent under the field, or null. The pointer leads into the request's own
// list, so it must not be kept beyond the call.
const UploadedFile* fileOf(const Call& call, const char* field) {
    for (const auto& file : call.request().files) {
        if (file.field == field)
            return &file;
    }
    return nullptr;
}

// Adds a photo to one of the member's own stays, provided the stay has room for it and the member
// has not uploaded the same file before.
Reply uploadStayPhoto(Call& call) {
    User* user = call.member();
    if (user == nullptr)
        return Reply::fail(kMemberLoginExpired);
    Order* order = call.state().order(call.value("orderid"));
    if (order == nullptr || order->userid != user->userid || !hasStayed(*order))
        return Reply::fail("该订单不能上传图片");
    if (MemberContentEndpoints::photosStillAllowed(*order) == 0)
        return Reply::fail(MemberContentEndpoints::kStayFullMessage);
    const UploadedFile* file = fileOf(call, "photos");
    std::string problem = pictureProblem(file);
    if (!problem.empty())
        return Reply::fail(problem);
    // The digest covers the exact bytes and is compared across all the member's stays, so the same
    // file cannot be added to a second order. A re-encoded copy has other bytes and passes.
    std::string digest = md5Hex(file->data);
    for (const Order* mine : call.state().ordersOf(user->userid)) {
        for (const auto& photo : mine->photos) {
            if (photo.imageMd5 == digest)
                return Reply::fail("该图片已经存在!");
        }
    }
    StayPhoto photo;
    photo.id = call.state().newPhotoId();
    photo.type = call.value("sid");
    photo.uptime = DayText::dateTime(call.now());
    photo.imageMd5 = digest;
    // The bytes and the photo record share one id and belong together: the lists read the record
    // from the order, and the picture address looks up the bytes.
    call.state().uploadedPictures[photo.id] = std::vector<std::uint8_t>(file->data.begin(), file->data.end());
    order->photos.push_back(photo);
    Json reply = Json::object();
    reply["isok"] = 1;
    reply["msg"] = "上传成功";
    reply["picid"] = photo.id;
    return Reply::json(reply);
}

// Stores the bytes only. No order is involved, so neither the per-stay limit nor the duplicate
// check applies, and the photo does not appear in photoHotels or photoWall.
Reply uploadHotelPhoto(Call& call) {
    // This call sends the member's id as "uid", so the parameter names are given explicitly.
    User* user = call.member("uid", "key");
    if (user == nullptr)
        return Reply::fail(kMemberLoginExpired);
    const UploadedFile* file = fileOf(call, "photos");
    std::string problem = pictureProblem(file);
    if (!problem.empty())
        return Reply::fail(problem);
    std::string id = call.state().newPhotoId();
    call.state().uploadedPictures[id] = std::vector<std::uint8_t>(file->data.begin(), file->data.end());
    Json reply = Json::object();
    reply["isok"] = 1;
    reply["msg"] = "上传成功";
    reply["picid"] = id;
    return Reply::json(reply);
}

// The plain image post of the upload service: fields are recorded, nothing answered but "ok".
Reply plainImagePost(Call& call) {
    // Only the decoded form fields are kept; any files sent along are not looked at, and no login
    // is asked for.
    call.state().legacyPosts.push_back(call.request().form);
    Json reply = Json::object();
    reply["isok"] = 1;
    reply["msg"] = "上传成功";
    return Reply::json(reply);
}

} // namespace

// The comparison guards the unsigned subtraction, which would wrap to a huge number if an order
// held more photos than the limit.
std::size_t MemberContentEndpoints::photosStillAllowed(const Order& order) {
    return order.photos.size() >= kMaxStayPhotos ? 0 : kMaxStayPhotos - order.photos.size();
}

// The member calls under "/v20/" are registered with a signature over "userid"; the two plain
// upload routes at the end have none.
void MemberContentEndpoints::addTo(EndpointTable& table) {
    table.get("/v20/userCommentList.php", {"userid", "key"}, Signature::code({"userid"}), commentList);
    table.post("/v20/postUserComment.php", {"userid", "key", "orderid"}, Signature::code({"userid"}),
               postComment);
    table.get("/v20/getCommentByOrderid.php", {"userid", "key", "orderid"}, Signature::code({"userid"}),
              commentOfOrder);
    table.get("/v20/userUpedHotelList.php", {"userid", "key"}, Signature::code({"userid"}), photoHotels);
    table.get("/v20/getUpedImageByHotelid.php", {"userid", "key", "hotelid"}, Signature::code({"userid"}),
              photoWall);
    table.post("/v20/postUserImage.php", {"userid", "key", "orderid"}, Signature::code({"userid"}),
               uploadStayPhoto);
    table.post("/utf-8/u.uploadCHotelPics.php", {"uid", "key"}, std::nullopt, uploadHotelPhoto);
    table.post("/v20/uploadImage.php", {}, std::nullopt, plainImagePost);
}

} // namespace booking
