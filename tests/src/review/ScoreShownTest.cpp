// A hotel's review score on every screen that shows one: the hotel list's row
// and its map's pin, the favourites' row, the frequent hotels' row, the hotel
// detail's ring and the comment list's ring. A hotel the reply gives no score
// (the key absent, null, blank) shows none: no "0.0 分", no bare "分"; a score
// it gives (0, 4.5, 10, as text or a number) shows as before.
#include "src/review/ReviewTestSupport.h"

#include "core/ValueText.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/MyPercentView.h"
#include "map/MapView.h"
#include "review/CommentListViewController.h"
#include "search/HotelListViewCell.h"
#include "search/HotelListViewController.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "service/HotelItem.h"
#include "ui/Label.h"
#include "user/MyChangZhuHotelViewController.h"

#include <optional>
#include <string>

namespace lirvo::testing {
namespace {

using core::Value;

constexpr const char* kHotelCommentsPath = "/v20/getCommentByHotelId.php";

struct ScoreCase {
    const char* what;
    std::optional<Value> score; // "comment_scores" as the reply gives it; nullopt: the key is absent
    std::string row;            // the rows and the pin: the score and its unit
    std::string ring;           // the rings: the number and the unit
};

const ScoreCase kScores[] = {
    {"no score key", std::nullopt, "", ""},
    {"a null score", Value(), "", ""},
    {"a blank score", Value(""), "", ""},
    {"a word for a score", Value("暂无"), "", ""},
    {"0", Value("0"), "0分", "0.0 分"},
    {"4.5", Value("4.5"), "4.5分", "4.5 分"},
    {"4.5 as a number", Value(4.5), "4.5分", "4.5 分"},
    {"10", Value("10"), "10分", "10 分"},
};

// A hotel object as the list replies give one, with the case's score.
Value hotelObject(const ScoreCase& c) {
    Value hotel = Value::dictionary({{"id", "1001"},
                                     {"hotelname", "曦湾度假(北京松涛店)"},
                                     {"shortname", "曦湾度假松涛店"},
                                     {"xingji", "豪华型"},
                                     {"min_jiage", "788"},
                                     {"ecityid", "0101"},
                                     {"lat", "31.23"},
                                     {"lng", "121.47"},
                                     {"baidu_lat", "31.23"},
                                     {"baidu_lng", "121.47"},
                                     {"comment_count", "23"}});
    if (c.score)
        hotel.set("comment_scores", *c.score);
    return hotel;
}

std::string ringText(MyPercentView& ring) {
    return ring.percentLabel().text() + ring.unitLabel().text();
}

class ScoreShownTest : public ReviewScreenTest {
protected:
    void SetUp() override {
        ReviewScreenTest::SetUp();
        HotelDetailViewController::registerScreen();
        HotelListViewController::registerScreen();
    }

    std::string listRow(const HotelItem& item, HotelListViewCell::List list) {
        HotelListViewCell cell(ui::TableViewCellStyle::Default, "HotelAllListID", 1);
        cell.fill(item, list);
        return cell.gradeLabel().text();
    }

    std::string mapPin(const std::shared_ptr<HotelItem>& item) {
        auto screen = HotelListViewController::create();
        ItemList<HotelItem> hotels;
        hotels.push_back(item);
        screen->setHotelListArray(hotels);
        push(screen);
        screen->mapView()->setRegion({{31.23, 121.47}, {0.01, 0.01373291015625}});
        screen->getMoreMap();
        std::string shown = "<no pin>";
        for (const auto& annotation : screen->locationArray()) {
            auto pin = std::dynamic_pointer_cast<MyMKAnnotationView>(
                screen->mapViewViewForAnnotation(*screen->mapView(), annotation));
            if (pin)
                shown = pin->hotelComment()->text();
        }
        stack->popViewControllerAnimated(false);
        settleApp();
        return shown;
    }

    std::string detailRing(const std::shared_ptr<HotelItem>& item) {
        auto detail = std::dynamic_pointer_cast<HotelDetailViewController>(ScreenFactory::shared().create(
            HotelDetailViewController::kClassName, ScreenValues()
                                                       .setObject("hotelItem", item, "<HotelItem 1001>")
                                                       .set("startTime", "2013-05-01")
                                                       .set("endTime", "2013-05-03")));
        if (!detail)
            return "<no detail>";
        push(detail);
        ui::test::advance(3); // the count-up ends
        settleApp();
        const std::string shown = ringText(detail->percentView());
        stack->popViewControllerAnimated(false);
        settleApp();
        return shown;
    }

    // The comment list opened from the detail (which hands on its score as text), its reply
    // giving the same score.
    std::string commentRing(const ScoreCase& c) {
        std::string zongfen = c.score ? "," + std::string(R"("zongfen":)") +
                                            (c.score->isNull()     ? std::string("null")
                                             : c.score->isString() ? "\"" + c.score->stringValue() + "\""
                                                                   : c.score->stringValue())
                                      : std::string();
        server.replaceReply(kHotelCommentsPath,
                            R"({"isok":1,"result":{"totalPage":1)" + zongfen +
                                R"(,"list":[{"userid":"1","username":"旅人","zongfen":"8","content":"好",)"
                                R"("time":"2013-04-01 10:00:00","pic":[]}]}})",
                            1);
        auto list = CommentListViewController::create();
        list->setHotelId("1001");
        if (c.score && !c.score->isNull())
            list->setZongfen(c.score->stringValue());
        push(list);
        const std::string shown = ringText(list->percentView());
        stack->popViewControllerAnimated(false);
        settleApp();
        return shown;
    }
};

TEST_F(ScoreShownTest, EveryScreenThatShowsAScoreShowsNoneForAHotelWithout) {
    for (const ScoreCase& c : kScores) {
        SCOPED_TRACE(c.what);
        const Value hotel = hotelObject(c);
        const std::shared_ptr<HotelItem> item = HotelItem::fromHotel(hotel, false);
        EXPECT_EQ(listRow(*item, HotelListViewCell::List::AllHotels), c.row) << "the hotel list's row";
        EXPECT_EQ(listRow(*item, HotelListViewCell::List::Recommended), c.row) << "a recommended row";
        // A favourite keeps the score as the text it was stored with.
        HotelItem favourite = *item;
        favourite.hotelScores = Value(core::textOrEmpty(item->hotelScores));
        EXPECT_EQ(listRow(favourite, HotelListViewCell::List::Favourites), c.row) << "the favourites' row";
        HotelListViewCell frequent(ui::TableViewCellStyle::Default, "cellID", 0);
        MyChangZhuHotelViewController::fillCell(frequent, hotel);
        EXPECT_EQ(frequent.gradeLabel().text(), c.row) << "the frequent hotels' row";
        EXPECT_EQ(mapPin(item), c.row) << "the map's pin";
        EXPECT_EQ(detailRing(item), c.ring) << "the hotel detail's ring";
        EXPECT_EQ(commentRing(c), c.ring) << "the comment list's ring";
    }
}

} // namespace
} // namespace lirvo::testing
