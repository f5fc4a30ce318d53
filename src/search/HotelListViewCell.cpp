/*
 * Builds one hotel row and fills it. The constructor lays out the views once, in the layout given
 * by `liuLiang`; `rowFor` takes a free row from the table or makes a new one, then hands it to
 * `fill`, which writes the hotel's values into those same views. As rows are reused, `fill` has to
 * overwrite or clear what the earlier hotel left. The data-saving setting counts at two moments:
 * when a row is made, for its layout, and at each fill, for loading the photo. Selection and
 * highlight change nothing but the background image.
 */
#include "search/HotelListViewCell.h"
#include "shell/ReadableAmount.h"

#include "core/UserDefaults.h"
#include "core/ValueText.h"
#include "search/MyLocationView.h"
#include "service/HotelItem.h"
#include "shell/ColorImage.h"
#include "shell/HexColor.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"
#include "shell/MyStatusView.h"
#include "shell/ScoreText.h"
#include "shell/UrlImageView.h"
#include "ui/Font.h"

namespace lirvo {

namespace {

// Matches anywhere in the text, so "3201" is found in "320100" as well as in "3201" itself.
bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The label is returned without a parent; the caller has to add it to a view. `color` is written
// as hex digits without a leading "#".
std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double fontSize, const char* color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFontOfSize(fontSize));
    label->setTextColor(hexColor::colorWithHexString(color));
    return label;
}

} // namespace

HotelListViewCell::HotelListViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                     std::int32_t liuLiang)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
    , m_liuLiang(liuLiang) {
    const double w = frame().width();
    // With the photo the texts start 9 points right of its edge: 10 + 76 = 86, and 86 + 9 = 95.
    // Just the value 1 selects the layout without the photo.
    const double x = liuLiang == 1 ? 9 : 95; // where the texts start
    ui::View& content = contentView();

    // Added first, so the views added after it lie on top.
    m_background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, kHeight});
    m_background->setImage(ui::Image::imageNamed(kBackgroundImage));
    content.addSubview(m_background);

    // In layout 1 `m_pictureView` stays null, which is why `fill` tests it before asking for a
    // photo.
    if (liuLiang != 1) {
        m_pictureView = std::make_shared<UrlImageView>(ui::Rect{10, 11, 76, 53});
        m_pictureView->setImage(ui::Image::imageNamed(kPhotoPlaceholder));
        content.addSubview(m_pictureView);
    }
    m_nameLabel = makeLabel({x, 11, 150, 15}, 15, "333333");
    content.addSubview(m_nameLabel);
    m_gradeLabel = makeLabel({x, 32, 50, 15}, 15, "FF6A06");
    content.addSubview(m_gradeLabel);
    m_starLabel = makeLabel({x + 50, 32, 50, 15}, 12, "999999");
    content.addSubview(m_starLabel);
    m_statusView = std::make_shared<MyStatusView>(ui::Rect{x + 95, 32, 30, 14});
    m_statusView->setBackgroundColor(ui::Color::clearColor());
    content.addSubview(m_statusView);
    m_areaLabel = makeLabel({x, 47, 100, 25}, 12, "999999");
    content.addSubview(m_areaLabel);

    // The right-hand views are placed from the row's width as it is now, and all end 10 points
    // from the edge. With a width of 320 the price runs from 250 to 310, the cash back from 268 to
    // 310 and the distance from 260 to 310.
    m_priceLabel = std::make_shared<MyPriceView>(ui::Rect{w - 70, 15, 60, 20});
    m_priceLabel->setBackgroundColor(ui::Color::clearColor());
    m_priceLabel->setMarkFont(ui::Font::systemFontOfSize(12));
    m_priceLabel->setTextColor(hexColor::colorWithHexString("FF6A06"));
    content.addSubview(m_priceLabel);

    m_backLabel = std::make_shared<MyBackView>(ui::Rect{w - 52, 37, 42, 13});
    m_backLabel->setBackgroundColor(ui::Color::clearColor());
    m_backLabel->bankBgView().setImage(ui::Image::imageNamed(kCashBackImage));
    m_backLabel->setTextColor(ui::Color::whiteColor());
    content.addSubview(m_backLabel);

    m_locationLabel = std::make_shared<MyLocationView>(ui::Rect{w - 60, 56, 50, 10});
    m_locationLabel->setTextColor(hexColor::colorWithHexString("999999"));
    content.addSubview(m_locationLabel);

    // Added last, so it lies over the photo's top left corner. It starts hidden, and since `fill`
    // leaves it alone for the favourites, it stays hidden there.
    m_fullView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 38, 37});
    m_fullView->setImage(ui::Image::imageNamed(kCornerImage));
    m_fullView->setHidden(true);
    content.addSubview(m_fullView);
}

const char* HotelListViewCell::reuseIdentifierOf(List list) {
    switch (list) {
    case List::AllHotels:
        return "HotelAllListID";
    case List::Recommended:
        return "HotelRecommendListID";
    case List::Favourites:
        break;
    }
    return "cellID";
}

std::shared_ptr<HotelListViewCell> HotelListViewCell::rowFor(ui::TableView& table, const HotelItem& item,
                                                             List list) {
    const std::string identifier = reuseIdentifierOf(list);
    std::shared_ptr<HotelListViewCell> cell;
    // The cast gives null both when the table has no free row and when the free row is of another
    // type; either way a new row is made below.
    if (list != List::Favourites)
        cell =
            std::dynamic_pointer_cast<HotelListViewCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        // Read only when a row is made: a reused row keeps the layout it was built with.
        const bool saving = core::UserDefaults::standard().stringForKey(kLiuLiangBoolKey) == "yes";
        cell =
            std::make_shared<HotelListViewCell>(ui::TableViewCellStyle::Default, identifier, saving ? 1 : 0);
        cell->setSelected(false, false);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->fill(item, list);
    return cell;
}

void HotelListViewCell::fill(const HotelItem& item, List list) {
    const core::Value& liuLiang = core::UserDefaults::standard().object(kLiuLiangBoolKey);
    // The setting must be the string "no". With no setting stored, or a value of another type, no
    // address is asked for and the view keeps the image it has.
    if (m_pictureView && liuLiang.isString() && liuLiang.asString() == "no") {
        // A row filled again with its own hotel (a reload) keeps the picture
        // it shows or is loading.
        const std::string picture = core::textOrEmpty(item.hotelMinPicture);
        // An optional rather than an empty string marks "nothing asked yet", so the first fill
        // asks even when the address is empty. After that, only a different address starts a load.
        if (!m_pictureAsked || *m_pictureAsked != picture) {
            m_pictureAsked = picture;
            m_pictureView->setImageFromUrl(false, picture);
        }
    }

    // What the previous hotel of a reused row left.
    m_areaLabel->setText("");
    m_locationLabel->setText("");
    m_backLabel->setText("");

    m_nameLabel->setText(core::textOrEmpty(item.hotelName));
    // A score or a star class the reply left out (null) shows nothing, never "(null)".
    m_gradeLabel->setText(scoreText::withUnit(item.hotelScores, "分"));
    m_starLabel->setText(core::textOrEmpty(item.hotelXingji));

    switch (list) {
    case List::AllHotels:
        // An empty `hotelEsdName` counts as missing here and gives way to `hotelEareaName`.
        if (!item.hotelEsdName.isNull() && !core::textOrEmpty(item.hotelEsdName).empty())
            m_areaLabel->setText(core::textOrEmpty(item.hotelEsdName));
        else if (!item.hotelEareaName.isNull())
            m_areaLabel->setText(core::textOrEmpty(item.hotelEareaName));
        // Any distance above 0 is shown, in kilometres: 0.4 becomes "0.4公里".
        if (item.hotelJuLi.doubleValue() > 0)
            m_locationLabel->setText(item.hotelJuLi.description() + "公里");
        break;
    case List::Recommended:
    case List::Favourites:
        // The favourites skip `hotelEsdName` altogether. For the recommended list only null makes
        // it give way; an empty one is shown as it is.
        if (list == List::Recommended && !item.hotelEsdName.isNull())
            m_areaLabel->setText(core::textOrEmpty(item.hotelEsdName));
        else if (!item.hotelEareaName.isNull())
            m_areaLabel->setText(core::textOrEmpty(item.hotelEareaName));
        // These lists show the distance in metres, from 1 upwards: 350 becomes "350m", and 0
        // leaves the label empty.
        if (item.hotelJuLi.intValue() >= 1)
            m_locationLabel->setText(item.hotelJuLi.description() + "m");
        break;
    }

    // A price or cash back that is negative or no number shows as none.
    const std::string cityId = core::textOrEmpty(item.hotelEcityId);
    // A price without a readable whole part counts as 0 and gets no currency mark. A city id
    // containing either number drops the mark for any price, so 288 there shows as plain "288".
    const bool noMark = readableAmount::wholeOf(item.hotelPrice).value_or(0) < 1 ||
                        contains(cityId, "3201") || contains(cityId, "3301");
    m_priceLabel->setMark(noMark ? "" : "￥");
    m_priceLabel->setText(readableAmount::of(item.hotelPrice));

    // Hidden and shown explicitly in both branches, because a reused row still has the state of
    // its earlier hotel. A cash back of 20 shows as "￥20".
    if (readableAmount::wholeOf(item.hotelFanXian).value_or(0) >= 1) {
        m_backLabel->setHidden(false);
        m_backLabel->setText("￥" + readableAmount::of(item.hotelFanXian));
    } else {
        m_backLabel->setHidden(true);
    }

    const bool wifi = item.hotelWifi.intValue() == 1;
    const bool park = item.hotelCarpark.intValue() == 1;
    // Wifi and parking together give 3, wifi alone 1, parking alone 2, neither 0. Each counts only
    // when its value is exactly 1.
    m_statusView->setStyle(wifi && park ? 3 : wifi ? 1 : park ? 2 : 0);

    if (list != List::Favourites)
        m_fullView->setHidden(item.hotelType.intValue() != 0);
}

void HotelListViewCell::showBackground(bool light) {
    // The 255.0 keeps the division in floating point; with whole numbers 233 / 255 would be 0 and
    // the grey would turn black.
    if (light)
        m_background->setImage(
            colorImage::imageWithColor(ui::Color(233 / 255.0, 233 / 255.0, 233 / 255.0, 1)));
    else
        m_background->setImage(ui::Image::imageNamed(kBackgroundImage));
}

void HotelListViewCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    // Skipped while there is no background view. Selection and highlight write the same image, so
    // the later of the two calls decides what is seen.
    if (m_background)
        showBackground(selected);
}

void HotelListViewCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    if (m_background)
        showBackground(highlighted);
}

} // namespace lirvo
