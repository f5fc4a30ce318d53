#include "explorer/PagedListInvariant.h"

#include "explorer/OutcomeInvariant.h"
#include "explorer/StrictAmount.h"
#include "launcher/KitDriver.h"
#include "service/MyLirvoObject.h"
#include "ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace lirvo::explorer {

namespace kit = launcher::kit;
namespace field = listReadings::field;
using Read = ListStateInvariant::Read;

namespace {

// A stay that may still take photos: its hotel over its room.
ExpectedRow cameraStayOf(const nlohmann::json& entry) {
    ExpectedRow row;
    listReadings::expectText(row, field::kHotel, entry, "hotelname");
    listReadings::expectText(row, field::kRoom, entry, "xinghao");
    return row;
}

// A hotel of the member's albums: its name, the last upload's time and the count of photos (a whole
// number; none reads as 0).
ExpectedRow photoHotelOf(const nlohmann::json& entry) {
    ExpectedRow row;
    listReadings::expectText(row, field::kHotel, entry, "hotelname");
    listReadings::expectText(row, field::kTime, entry, "uptime");
    const std::optional<std::string> count = listReadings::textOf(entry, "nums");
    const bool digits =
        count && !count->empty() && count->size() < 10 &&
        std::all_of(count->begin(), count->end(), [](char c) { return c >= '0' && c <= '9'; });
    if (count && count->empty())
        row.fields[field::kCount] = "0";
    else if (digits)
        row.fields[field::kCount] = std::to_string(std::stoll(*count));
    else
        row.unread.insert(field::kCount);
    return row;
}

// A recommended app: its name over its description.
ExpectedRow appOf(const nlohmann::json& entry) {
    ExpectedRow row;
    listReadings::expectText(row, field::kName, entry, "app_name");
    listReadings::expectText(row, field::kNote, entry, "app_desc");
    return row;
}

// A stay of a hotel's photo wall: its room, its check-in's month and day (0 for a date that is no
// "y-m-d"), how many photos it has (its "pics" that are objects) and each one's review: passed from
// 1, refused below 0, else waiting.
ExpectedRow wallStayOf(const nlohmann::json& entry) {
    ExpectedRow row;
    listReadings::expectText(row, field::kRoom, entry, "xinghao");
    int year = 0;
    int month = 0;
    int day = 0;
    const bool dated =
        entry.contains("rztm") && entry["rztm"].is_string() &&
        std::sscanf(entry["rztm"].get<std::string>().c_str(), "%d-%d-%d", &year, &month, &day) == 3;
    row.fields[field::kTime] = dated ? std::to_string(month) + "月" + std::to_string(day) + "日" : "0月0日";
    std::size_t photos = 0;
    std::string reviews;
    const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json& pics = entry.contains("pics") && entry["pics"].is_array() ? entry["pics"] : empty;
    for (const nlohmann::json& pic : pics) {
        if (!pic.is_object())
            continue;
        ++photos;
        std::optional<long long> review = 0;
        if (pic.contains("shenhe") && !pic["shenhe"].is_null())
            review = OutcomeInvariant::wholeNumberOf(pic["shenhe"]);
        if (!review)
            row.unread.insert(field::kState);
        reviews += std::string(reviews.empty() ? "" : " ") + (review.value_or(0) >= 1  ? "passed"
                                                              : review.value_or(0) < 0 ? "refused"
                                                                                       : "waiting");
    }
    row.fields[field::kCount] = std::to_string(photos);
    row.fields[field::kState] = reviews;
    return row;
}

// A photo of a stay as the photo viewer shows it: its category, its place among the stay's photos, and
// its review in words (passed: with the bonus when it is an amount; waiting; refused: with the reason).
ExpectedRow photoOf(const nlohmann::json& pic, std::size_t place, std::size_t count) {
    ExpectedRow row;
    listReadings::expectText(row, field::kName, pic, "type");
    row.fields[field::kPlace] = std::to_string(place + 1) + "/" + std::to_string(count);
    std::optional<long long> review = 0;
    if (pic.contains("shenhe") && !pic["shenhe"].is_null())
        review = OutcomeInvariant::wholeNumberOf(pic["shenhe"]);
    const std::optional<std::string> bonus = listReadings::textOf(pic, "jiangjin");
    const std::optional<std::string> reason = listReadings::textOf(pic, "yuanyin");
    if (!review || !bonus || !reason) {
        row.unread.insert(field::kNote);
    } else if (*review >= 1) {
        row.fields[field::kNote] =
            strictAmount::ofText(*bonus)
                ? "该照片已通过审核，您成功获得￥" + *bonus + "。您可在个人中心查看余额变动。"
                : "该照片已通过审核。您可在个人中心查看余额变动。";
    } else if (*review == 0) {
        row.fields[field::kNote] = "照片处于待审核阶段。我们将在您离店后2-3日完成审核，请耐心等候！";
    } else {
        row.fields[field::kNote] = "照片审核未通过。原因：" + *reason;
    }
    return row;
}

// The photo viewer's pages: the photos (objects) of each stay a wall's read listed.
std::vector<std::vector<ExpectedRow>> stayPhotosOf(const nlohmann::json& stays) {
    std::vector<std::vector<ExpectedRow>> lists;
    for (const nlohmann::json& stay : stays) {
        if (!stay.is_object() || !stay.contains("pics") || !stay["pics"].is_array())
            continue;
        std::vector<const nlohmann::json*> pics;
        for (const nlohmann::json& pic : stay["pics"])
            if (pic.is_object())
                pics.push_back(&pic);
        std::vector<ExpectedRow> rows;
        for (std::size_t i = 0; i < pics.size(); ++i)
            rows.push_back(photoOf(*pics[i], i, pics.size()));
        lists.push_back(std::move(rows));
    }
    return lists;
}

// An activity of the message centre: its name over its start.
ExpectedRow activityOf(const nlohmann::json& entry) {
    ExpectedRow row;
    listReadings::expectText(row, field::kName, entry, "activity_name");
    listReadings::expectText(row, field::kTime, entry, "activity_starttime");
    return row;
}

constexpr PagedListInvariant::Kind kKinds[] = {
    {"CameraHotelListViewController", "the camera tab's stays", "/v20/userUpableHotelList.php", "hotels",
     true, cameraStayOf},
    {"MyPhotoHotelListViewController", "the photo albums' hotels", "/v20/userUpedHotelList.php", "hotels",
     true, photoHotelOf},
    {"NotificationViewController", "the message centre's activities", "/v20/AppListActivity.php", "", false,
     activityOf},
    {"AppRecommendViewController", "the recommended apps", "/v20/AppList.php", "", false, appOf},
    // The wall asks for its first page only, and keeps its stays over a read that brings none.
    {"MyPhotoWallViewController", "the photo wall's stays", "/v20/getUpedImageByHotelid.php", "orders", false,
     wallStayOf},
    // The viewer shows the photos of the stay the wall handed it, one page each.
    {"MyPhotoViewController", "the photo viewer's pages", "/v20/getUpedImageByHotelid.php", "orders", false,
     nullptr, stayPhotosOf},
};

} // namespace

std::span<const PagedListInvariant::Kind> PagedListInvariant::kinds() {
    return kKinds;
}

namespace {

// The list a reply of `kind` brings, as pageOf reads it (an empty one for a page naming none).
Read listOf(const booking::LoggedRequest& request, const PagedListInvariant::Kind& kind,
            nlohmann::json* list) {
    *list = nlohmann::json::array();
    const std::optional<nlohmann::json> reply = ListStateInvariant::replyObject(request);
    if (!reply)
        return Read::kNone;
    const std::optional<long long> isok = OutcomeInvariant::isokOf(request.replyBody);
    if (isok && *isok != 1)
        return Read::kNone;
    if (!reply->contains("result"))
        return Read::kUnknown;
    const nlohmann::json& result = (*reply)["result"];
    const std::string key = kind.listKey;
    if (key.empty() ? !result.is_array() : !isok || !result.is_object())
        return Read::kUnknown;
    if (!key.empty() && (!result.contains(key) || result[key].is_null()))
        return Read::kTaken;
    const nlohmann::json& found = key.empty() ? result : result[key];
    if (!found.is_array())
        return Read::kUnknown;
    *list = found;
    return Read::kTaken;
}

} // namespace

Read PagedListInvariant::pageOf(const booking::LoggedRequest& request, const Kind& kind,
                                std::vector<ExpectedRow>* rows) {
    rows->clear();
    nlohmann::json list;
    const Read read = listOf(request, kind, &list);
    for (const nlohmann::json& entry : list) {
        if (entry.is_object() && kind.rowOf)
            rows->push_back(kind.rowOf(entry));
    }
    return read;
}

std::optional<std::string> PagedListInvariant::afterStep(bool listsBusy) {
    if (!m_requests || listsBusy)
        return std::nullopt;
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (!screen)
        return std::nullopt;
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&screen](const Kind& each) {
        return screen->className() == each.screen;
    });
    if (kind == std::end(kKinds))
        return std::nullopt;
    const std::optional<ShownList> shown = listReadings::rowsOf(*screen);
    // The member's lists are read for the member signed in.
    if (!shown || (kind->paged && !MyLirvoObject::sharedMyLirvoObject()->loginBool()))
        return std::nullopt;
    const std::string userid = MyLirvoObject::sharedMyLirvoObject()->snapshot().userid;
    std::vector<booking::LoggedRequest> pages = m_requests(kind->path);
    if (kind->paged)
        std::erase_if(
            pages, [&userid](const booking::LoggedRequest& page) { return page.param("userid") != userid; });
    std::sort(pages.begin(), pages.end(),
              [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    std::vector<ExpectedRow> taken;
    if (kind->paged) {
        const auto first = std::find_if(pages.rbegin(), pages.rend(), [](const booking::LoggedRequest& page) {
            return page.param("page") == "1";
        });
        if (first == pages.rend())
            return std::nullopt;
        for (auto it = first.base() - 1; it != pages.end(); ++it) {
            std::vector<ExpectedRow> rows;
            const Read read = pageOf(*it, *kind, &rows);
            if (read == Read::kUnknown || listReadings::answerHeldBack(*it))
                return std::nullopt;
            taken.insert(taken.end(), rows.begin(), rows.end());
        }
    } else {
        // Read whole, each screen keeping the list of the read it took: the rows are those of one of
        // the reads that brought a list (newest first), or none where a read brought none.
        std::vector<std::vector<ExpectedRow>> lists;
        bool none = false;
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
            std::vector<ExpectedRow> rows;
            const Read read = pageOf(*it, *kind, &rows);
            if (read == Read::kUnknown || listReadings::answerHeldBack(*it))
                return std::nullopt;
            none = none || read == Read::kNone;
            if (read != Read::kTaken)
                continue;
            if (!kind->listsOf) {
                lists.push_back(std::move(rows));
                continue;
            }
            nlohmann::json list;
            listOf(*it, *kind, &list);
            for (std::vector<ExpectedRow>& each : kind->listsOf(list))
                lists.push_back(std::move(each));
        }
        if (lists.empty() || (none && shown->count == 0))
            return std::nullopt;
        const auto showsAll = [&shown](const std::vector<ExpectedRow>& rows) {
            return static_cast<std::size_t>(shown->count) == rows.size() &&
                   std::all_of(shown->visible.begin(), shown->visible.end(), [&rows](const auto& each) {
                       return listReadings::differences(each.second,
                                                        rows[static_cast<std::size_t>(each.first)])
                           .empty();
                   });
        };
        if (std::any_of(lists.begin(), lists.end(), showsAll))
            return std::nullopt;
        taken = lists.front();
    }
    if (static_cast<std::size_t>(shown->count) != taken.size())
        return std::string(kind->words) + " show " + std::to_string(shown->count) +
               " rows; the pages taken since " + "the list asked for its first list " +
               std::to_string(taken.size());
    for (const auto& [place, row] : shown->visible) {
        const std::vector<std::string> differences =
            listReadings::differences(row, taken[static_cast<std::size_t>(place)]);
        if (!differences.empty())
            return std::string(kind->words) + "' row " + std::to_string(place + 1) + " shows " +
                   ListStateInvariant::listed(differences) + " of the page that listed it";
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
