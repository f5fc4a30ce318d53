#pragma once

#include "core/Value.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

// A row of the home search form: an icon, a caption, the chosen value and a
// small arrow. In the text style (0) the value is one text; in the date style
// (any other) it is the check-in and check-out pair "yyyy-MM-dd yyyy-MM-dd",
// shown by a date label. The button also carries the search values the
// screen chose through it (price band, stars, city, keyword); it does not
// show them.
class MyHomeButton final : public ui::Button {
public:
    static constexpr std::int32_t kTextStyle = 0;
    static constexpr std::int32_t kDateStyle = 1;
    static constexpr const char* kDefaultIndicatorImage = "home_indicator_icon";

    explicit MyHomeButton(const ui::Rect& frame, std::int32_t valueStyle = kTextStyle);

    std::int32_t valueStyle() const { return m_valueStyle; }

    // ---- parts ----
    ui::ImageView& iconImageView() { return *m_iconImageView; }
    // The caption (this row's own label, not the button's title).
    ui::Label& titleLabel() { return *m_titleLabel; }
    // Only in the text style; nullptr in the date style.
    const std::shared_ptr<ui::Label>& valueLabel() const { return m_valueLabel; }
    // Only in the date style; nullptr in the text style.
    const std::shared_ptr<ui::Label>& dateLabel() const { return m_dateLabel; }
    ui::ImageView& indicatorView() { return *m_indicatorView; }

    // ---- what it shows (each setter does nothing for the value it holds) ----
    const std::string& icon() const { return m_icon; }
    void setIcon(const std::string& imageName);
    const std::string& title() const { return m_title; }
    using ui::Button::setTitle;
    void setTitle(const std::string& title);
    const std::string& value() const { return m_value; }
    // Date style: check-in and check-out joined by one blank.
    void setValue(const std::string& value);
    const std::string& indicator() const { return m_indicator; }
    void setIndicator(const std::string& imageName);

    // ---- what it carries for the screen ----
    const core::Value& priceResultArray() const { return m_priceResultArray; }
    void setPriceResultArray(core::Value array) { m_priceResultArray = std::move(array); }
    const core::Value& starResultArray() const { return m_starResultArray; }
    void setStarResultArray(core::Value array) { m_starResultArray = std::move(array); }
    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }
    const std::string& cityId() const { return m_cityId; }
    void setCityId(std::string cityId) { m_cityId = std::move(cityId); }
    const std::string& key() const { return m_key; }
    void setKey(std::string key) { m_key = std::move(key); }
    const std::string& areaId() const { return m_areaId; }
    void setAreaId(std::string areaId) { m_areaId = std::move(areaId); }
    const core::Value& valArr() const { return m_valArr; }
    void setValArr(core::Value array) { m_valArr = std::move(array); }
    const std::string& checkinDate() const { return m_checkinDate; }
    void setCheckinDate(std::string date) { m_checkinDate = std::move(date); }
    const std::string& checkoutDate() const { return m_checkoutDate; }
    void setCheckoutDate(std::string date) { m_checkoutDate = std::move(date); }

private:
    std::shared_ptr<ui::ImageView> m_iconImageView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_valueLabel;
    std::shared_ptr<ui::Label> m_dateLabel;
    std::shared_ptr<ui::ImageView> m_indicatorView;
    std::int32_t m_valueStyle{kTextStyle};
    std::string m_icon;
    std::string m_title;
    std::string m_value;
    std::string m_indicator;
    core::Value m_priceResultArray;
    core::Value m_starResultArray;
    std::int32_t m_type{0};
    std::string m_cityId;
    std::string m_key;
    std::string m_areaId;
    core::Value m_valArr;
    std::string m_checkinDate;
    std::string m_checkoutDate;
};

} // namespace lirvo
