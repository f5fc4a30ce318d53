#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

struct HotelItem;
class MyBackView;
class MyLocationView;
class MyPriceView;
class MyStatusView;
class UrlImageView;

// The 74-point hotel row of the hotel list (all hotels and recommended),
// the favourites and the frequent hotels: photo (unless data saving is on),
// name, score, star class, facility badges, area, price, cash back, distance
// and the corner icon of a hotel whose `hotelType` is 0.
//
// Layout 0 has the photo; layout 1 (data saving) none, the texts then start
// 9 points from the left. A touch shows a light grey background.
class HotelListViewCell final : public ui::TableViewCell {
public:
    static constexpr double kHeight = 74; // points
    static constexpr const char* kBackgroundImage = "hotel_list_background.png";
    static constexpr const char* kPhotoPlaceholder = "hotel_list_normal.png";
    static constexpr const char* kCashBackImage = "return_530x357.png";
    static constexpr const char* kCornerImage = "list_full_icon.png";
    static constexpr const char* kLiuLiangBoolKey = "LiuLiangBool";

    // The three lists that show hotels in this row; they fill it differently.
    enum class List { AllHotels, Recommended, Favourites };

    HotelListViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier, std::int32_t liuLiang);

    std::int32_t liuLiang() const { return m_liuLiang; }

    // A row of `list` for the hotel: a free one of the list's identifier
    // reused ("HotelAllListID", "HotelRecommendListID"), else a new one in the
    // layout the data-saving setting "LiuLiangBool" asks for ("yes": no
    // photo); the favourites ("cellID") always make a new one. Then filled.
    static std::shared_ptr<HotelListViewCell> rowFor(ui::TableView& table, const HotelItem& item, List list);
    static const char* reuseIdentifierOf(List list);

    // Fills the row from the hotel by the list's rules. Area, distance and
    // cash back are cleared first, so a reused row never shows the texts of
    // its earlier hotel. The photo loads only while "LiuLiangBool" is "no".
    void fill(const HotelItem& item, List list);

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;

    ui::ImageView& background() { return *m_background; }
    // None in the data-saving layout.
    const std::shared_ptr<UrlImageView>& pictureView() const { return m_pictureView; }
    ui::Label& nameLabel() { return *m_nameLabel; }
    ui::Label& gradeLabel() { return *m_gradeLabel; }
    ui::Label& starLabel() { return *m_starLabel; }
    MyStatusView& statusView() { return *m_statusView; }
    ui::Label& areaLabel() { return *m_areaLabel; }
    MyPriceView& priceLabel() { return *m_priceLabel; }
    MyBackView& backLabel() { return *m_backLabel; }
    MyLocationView& locationLabel() { return *m_locationLabel; }
    ui::ImageView& fullView() { return *m_fullView; }

private:
    void showBackground(bool light);

    std::int32_t m_liuLiang{0};
    std::optional<std::string> m_pictureAsked; // the photo address last given to pictureView
    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<UrlImageView> m_pictureView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_gradeLabel;
    std::shared_ptr<ui::Label> m_starLabel;
    std::shared_ptr<MyStatusView> m_statusView;
    std::shared_ptr<ui::Label> m_areaLabel;
    std::shared_ptr<MyPriceView> m_priceLabel;
    std::shared_ptr<MyBackView> m_backLabel;
    std::shared_ptr<MyLocationView> m_locationLabel;
    std::shared_ptr<ui::ImageView> m_fullView;
};

} // namespace lirvo
