/*
 * Pins down what one hotel row shows and where its texts stand, plus the distance view with its
 * pin. A helper builds a complete hotel whose single fields a case can replace; the tests hand it
 * to a cell, through the table's row factory or directly through fill, then read back the labels,
 * badges, icons and picture. The data-saving setting lives in the shared defaults, so it is
 * written before the row is made. Expected values sit in case tables, so a new rule for a field
 * usually means one more entry there.
 */
#include "src/shell/ShellTestSupport.h"

#include "search/HotelListViewCell.h"
#include "search/MyLocationView.h"
#include "service/HotelItem.h"
#include "shell/ColorImage.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"
#include "shell/MyStatusView.h"
#include "shell/UrlImageView.h"
#include "ui/TableView.h"

namespace lirvo::testing {
namespace {

using List = HotelListViewCell::List;

// Starts from a full hotel and overwrites only the fields named in the map, by the short names
// below. A name not listed here is ignored, so a mistyped key silently tests the plain hotel.
// Wifi, parking, cash back, distance and the two area names have no default: left out they stay
// unset, which the list tests treat differently from an empty string. The key "isfull" writes
// hotelType, whose default "1" means no corner icon.
HotelItem hotel(std::map<std::string, std::string> fields = {}) {
    HotelItem item;
    item.hotelId = core::Value(std::string("1001"));
    item.hotelName = core::Value(std::string("曦湾度假(北京松涛店)"));
    item.hotelMinPicture = core::Value(std::string("/interface/hotelpic.php?id=h1001&s=153"));
    item.hotelScores = core::Value(std::string("8.1"));
    item.hotelXingji = core::Value(std::string("豪华型"));
    item.hotelPrice = core::Value(std::string("788"));
    item.hotelEcityId = core::Value(std::string("0101"));
    item.hotelType = core::Value(std::string("1"));
    for (const auto& [name, value] : fields) {
        core::Value text(value);
        if (name == "price")
            item.hotelPrice = text;
        else if (name == "city")
            item.hotelEcityId = text;
        else if (name == "fanxian")
            item.hotelFanXian = text;
        else if (name == "wifi")
            item.hotelWifi = text;
        else if (name == "carpark")
            item.hotelCarpark = text;
        else if (name == "juli")
            item.hotelJuLi = text;
        else if (name == "esd")
            item.hotelEsdName = text;
        else if (name == "earea")
            item.hotelEareaName = text;
        else if (name == "isfull")
            item.hotelType = text;
    }
    return item;
}

class HotelListViewCellTest : public ShellTest {
protected:
    std::shared_ptr<HotelListViewCell> row(const HotelItem& item, List list = List::AllHotels) {
        return HotelListViewCell::rowFor(table, item, list);
    }
    std::size_t pictureRequests() const { return server.requestCount("/interface/hotelpic.php"); }

    ui::TableView table{ui::Rect{0, 0, 320, 480}};
};

TEST_F(HotelListViewCellTest, TheDataSavingSettingChoosesTheLayoutAndWhetherThePhotoLoads) {
    struct Case {
        const char* what;
        std::optional<std::string> setting;
        std::int32_t layout;
        double textX;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"yes: no photo, texts at 9", "yes", 1, 9, false},
        {"no: the photo loads", "no", 0, 95, true},
        {"absent: the placeholder stays", std::nullopt, 0, 95, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setting)
            defaults().setString(HotelListViewCell::kLiuLiangBoolKey, *c.setting);
        else
            defaults().removeObject(HotelListViewCell::kLiuLiangBoolKey);
        // The picture count below is for this case alone, so requests logged by the case before
        // must go first; otherwise the "absent" case, which expects 0, would see the photo loaded
        // by "no".
        server.clearRequests();
        auto cell = row(hotel());
        if (c.loads) {
            ASSERT_TRUE(
                support::spinMainUntil([&] { return !cell->pictureView()->loadedAddress().empty(); }, 10));
        }
        // Gives an unwanted picture request time to reach the server; counting right after row()
        // could pass for the two cases that expect none.
        settleApp();
        EXPECT_EQ(cell->liuLiang(), c.layout);
        EXPECT_EQ(cell->nameLabel().frame().origin.x, c.textX);
        EXPECT_EQ(cell->areaLabel().frame().origin.x, c.textX);
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
        // Layout 1 has no picture view at all rather than a hidden one, which is why the checks
        // below guard the pointer.
        EXPECT_EQ(cell->pictureView() != nullptr, c.layout == 0);
        EXPECT_EQ(pictureRequests(), c.loads ? 1u : 0u);
        if (cell->pictureView()) {
            if (c.loads) {
                EXPECT_EQ(cell->pictureView()->loadedAddress(),
                          server.baseAddress() + "/interface/hotelpic.php?id=h1001&s=153");
            } else {
                ASSERT_NE(cell->pictureView()->image(), nullptr);
                EXPECT_EQ(cell->pictureView()->image()->name(), HotelListViewCell::kPhotoPlaceholder);
            }
        }
    }
}

TEST_F(HotelListViewCellTest, PriceMarkCashBackBadgesAndCornerIcon) {
    defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "yes");
    struct Case {
        const char* what;
        std::map<std::string, std::string> fields;
        std::string mark;
        std::optional<std::string> cashBack; // none: hidden
        int badges;
        bool corner;
    };
    // The mark needs a readable price above zero and a city without "3201" or "3301" anywhere in
    // its id: "033011" holds 3301 in the middle and loses it. Badges add up, wifi 1 and parking 2,
    // so both give 3. Cash back is hidden for 0, a negative or trailing letters, and otherwise
    // reads as the sign plus the number, "15" giving "￥15".
    const std::vector<Case> cases = {
        {"plain", {}, "￥", std::nullopt, 0, false},
        {"price 0", {{"price", "0"}}, "", std::nullopt, 0, false},
        {"empty price", {{"price", ""}}, "", std::nullopt, 0, false},
        {"city 3201", {{"city", "3201"}}, "", std::nullopt, 0, false},
        {"city holding 3301", {{"city", "033011"}}, "", std::nullopt, 0, false},
        {"cash back 0", {{"fanxian", "0"}}, "￥", std::nullopt, 0, false},
        {"cash back 15", {{"fanxian", "15"}}, "￥", "￥15", 0, false},
        {"wifi and parking", {{"wifi", "1"}, {"carpark", "1"}}, "￥", std::nullopt, 3, false},
        {"wifi", {{"wifi", "1"}, {"carpark", "0"}}, "￥", std::nullopt, 1, false},
        {"parking", {{"wifi", "0"}, {"carpark", "1"}}, "￥", std::nullopt, 2, false},
        {"full house flag 0", {{"isfull", "0"}}, "￥", std::nullopt, 0, true},
        // A price or cash back that is negative or no number shows as none.
        {"price -100", {{"price", "-100"}}, "", std::nullopt, 0, false},
        {"price abc", {{"price", "abc"}}, "", std::nullopt, 0, false},
        {"price 12abc", {{"price", "12abc"}}, "", std::nullopt, 0, false},
        {"price 868.00", {{"price", "868.00"}}, "￥", std::nullopt, 0, false},
        {"cash back -5", {{"fanxian", "-5"}}, "￥", std::nullopt, 0, false},
        {"cash back 15abc", {{"fanxian", "15abc"}}, "￥", std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cell = std::make_shared<HotelListViewCell>(ui::TableViewCellStyle::Default, "HotelAllListID", 1);
        const HotelItem item = hotel(c.fields);
        cell->fill(item, List::AllHotels);
        EXPECT_EQ(cell->priceLabel().mark(), c.mark);
        const std::string price = item.hotelPrice.stringValue();
        // Mirrors what the price label may print: digits and points only. "868.00" and "0" are
        // printed as they are, though 0 has no mark, while "-100" and "12abc" leave the text
        // empty. An empty price holds no foreign character, counts as readable and gives the same
        // empty text.
        const bool readable = price.find_first_not_of("0123456789.") == std::string::npos;
        EXPECT_EQ(cell->priceLabel().text(), readable ? price : "");
        EXPECT_EQ(cell->backLabel().isHidden(), !c.cashBack.has_value());
        if (c.cashBack) {
            EXPECT_EQ(cell->backLabel().text(), *c.cashBack);
        }
        EXPECT_EQ(cell->statusView().style(), c.badges);
        EXPECT_EQ(!cell->fullView().isHidden(), c.corner);
        EXPECT_EQ(cell->gradeLabel().text(), "8.1分");
        EXPECT_EQ(cell->starLabel().text(), "豪华型");
    }
    // The favourites never show the corner icon.
    auto favourite = std::make_shared<HotelListViewCell>(ui::TableViewCellStyle::Default, "cellID", 1);
    favourite->fill(hotel({{"isfull", "0"}}), List::Favourites);
    EXPECT_TRUE(favourite->fullView().isHidden());
}

TEST_F(HotelListViewCellTest, TheThreeListsShowAreaAndDistanceTheirOwnWay) {
    defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "yes");
    struct Case {
        std::map<std::string, std::string> fields;
        List list;
        std::string area;
        std::string distance;
    };
    // The same fields read differently in each list. "0.35" is shown with 公里 only in the full
    // list, while "350" reads 350m in the other two. For the area, the full list falls back from
    // an empty esd name to the earea name; the recommended list does so only when esd is unset, so
    // an empty one leaves the area blank; the favourites show earea even when esd is given.
    const std::vector<Case> cases = {
        {{{"juli", "0.35"}}, List::AllHotels, "", "0.35公里"},
        {{{"juli", "0.35"}}, List::Recommended, "", ""},
        {{{"juli", "0.35"}}, List::Favourites, "", ""},
        {{{"juli", "350"}}, List::Recommended, "", "350m"},
        {{{"juli", "350"}}, List::Favourites, "", "350m"},
        {{{"juli", "0"}}, List::AllHotels, "", ""},
        {{{"esd", "松涛商圈"}, {"earea", "青萝区"}}, List::AllHotels, "松涛商圈", ""},
        {{{"esd", ""}, {"earea", "青萝区"}}, List::AllHotels, "青萝区", ""},
        {{{"esd", ""}, {"earea", "青萝区"}}, List::Recommended, "", ""},
        {{{"earea", "青萝区"}}, List::Recommended, "青萝区", ""},
        {{{"esd", "松涛商圈"}, {"earea", "青萝区"}}, List::Favourites, "青萝区", ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        auto cell = std::make_shared<HotelListViewCell>(ui::TableViewCellStyle::Default, "", 1);
        cell->fill(hotel(c.fields), c.list);
        EXPECT_EQ(cell->areaLabel().text(), c.area);
        EXPECT_EQ(cell->locationLabel().text().value_or(""), c.distance);
    }
}

TEST_F(HotelListViewCellTest, AReusedRowForgetsItsEarlierHotel) {
    defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "yes");
    auto cell = std::make_shared<HotelListViewCell>(ui::TableViewCellStyle::Default, "HotelAllListID", 1);
    cell->fill(hotel({{"esd", "松涛商圈"}, {"juli", "1.20"}, {"fanxian", "20"}}), List::AllHotels);
    EXPECT_EQ(cell->areaLabel().text(), "松涛商圈");
    EXPECT_EQ(cell->locationLabel().text().value_or(""), "1.20公里");
    // The second hotel has no area, distance or cash back, so a label that fill merely skipped
    // would still show the values of the first.
    cell->fill(hotel(), List::AllHotels);
    EXPECT_EQ(cell->areaLabel().text(), "");
    EXPECT_EQ(cell->locationLabel().text().value_or(""), "");
    EXPECT_EQ(cell->backLabel().text(), "");
    EXPECT_TRUE(cell->backLabel().isHidden());
}

TEST_F(HotelListViewCellTest, ATouchTurnsTheRowLightGreyAndBack) {
    auto cell = std::make_shared<HotelListViewCell>(ui::TableViewCellStyle::Default, "", 0);
    ASSERT_EQ(cell->background().image()->name(), HotelListViewCell::kBackgroundImage);
    cell->setHighlighted(true, false);
    EXPECT_NE(cell->background().image()->name(), HotelListViewCell::kBackgroundImage);
    // Compares names because the coloured image is generated: the same colour is expected to give
    // the same name, so the match proves the exact grey, 233 of 255 in each channel.
    EXPECT_EQ(cell->background().image()->name(),
              colorImage::imageWithColor(ui::Color(233 / 255.0, 233 / 255.0, 233 / 255.0, 1))->name());
    cell->setHighlighted(false, false);
    EXPECT_EQ(cell->background().image()->name(), HotelListViewCell::kBackgroundImage);
    cell->setSelected(true, false);
    EXPECT_NE(cell->background().image()->name(), HotelListViewCell::kBackgroundImage);
    cell->setSelected(false, false);
    EXPECT_EQ(cell->background().image()->name(), HotelListViewCell::kBackgroundImage);
}

TEST_F(HotelListViewCellTest, ThePinStandsJustLeftOfTheDistanceText) {
    MyLocationView view({0, 0, 50, 10});
    view.setText("");
    EXPECT_EQ(view.markView().frame(), (ui::Rect{38, 1.5, 7, 7})) << "12 points from the right";
    view.setText("350m"); // 4 narrow characters of 10 points: 20 wide
    // The pin's x is the view's width less the text's width less 12: 50 - 0 - 12 = 38 for the
    // empty text and 50 - 20 - 12 = 18 here. Its y of 1.5 centres 7 points in a height of 10.
    EXPECT_EQ(view.markView().frame().origin.x, 50 - 20 - 12);
    view.setText("1.20公里");
    EXPECT_LT(view.markView().frame().origin.x, 50 - 20 - 12) << "a wider text moves the pin further left";
    EXPECT_EQ(view.priceLabel().text(), "1.20公里");
}

} // namespace
} // namespace lirvo::testing
