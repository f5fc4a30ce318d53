#pragma once

#include "map/AnnotationView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

// The price pin of a hotel: the pin picture (set by the owner through
// setImage, "mappin_bg.png" or "mappin_bg2.png") with small white labels
// over it: short name, "¥" and price on the first line, score, stars and
// distance with two dividers on the second. The labels show only from zoom
// 15 on (mapViewZoomLave), unless `type` is 1: then they never follow the zoom.
//
// Made with `initWithAnnotation`; the map owns it while showing it.
class MyMKAnnotationView final : public map::AnnotationView {
public:
    static constexpr double kWidth = 54;            // points, before the picture is set
    static constexpr double kHeight = 40;           // points
    static constexpr std::int32_t kLabelsZoom = 15; // the labels show from here on
    static constexpr const char* kCurrencySign = "\u00a5";

    static std::shared_ptr<MyMKAnnotationView> initWithAnnotation(std::shared_ptr<map::Annotation> annotation,
                                                                  const std::string& reuseIdentifier);

    MyMKAnnotationView(std::shared_ptr<map::Annotation> annotation, std::string reuseIdentifier);

    std::string className() const override { return "MyMKAnnotationView"; }

    // The pin picture; the view and its label container take its size.
    void setImage(ui::ImagePtr image) override;
    // Shows or hides the labels for zoom level `zoom`.
    void mapViewZoomLave(std::int32_t zoom);

    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }

    const std::shared_ptr<ui::View>& bg_button() const { return m_bg_button; }
    const std::shared_ptr<ui::Label>& hotelName() const { return m_hotelName; }
    const std::shared_ptr<ui::Label>& fuhao() const { return m_fuhao; }
    const std::shared_ptr<ui::Label>& jiage() const { return m_jiage; }
    const std::shared_ptr<ui::Label>& hotelComment() const { return m_hotelComment; }
    const std::shared_ptr<ui::View>& line1() const { return m_line1; }
    const std::shared_ptr<ui::Label>& hotelXingji() const { return m_hotelXingji; }
    const std::shared_ptr<ui::View>& line2() const { return m_line2; }
    const std::shared_ptr<ui::Label>& hotelJuli() const { return m_hotelJuli; }
    // Spare slots the view does not fill.
    std::shared_ptr<ui::View> imageView;
    std::shared_ptr<ui::ImageView> poinView;
    std::shared_ptr<ui::ImageView> bgimge;
    std::shared_ptr<ui::Button> poin_button;

private:
    void build();

    std::int32_t m_type{0};
    std::shared_ptr<ui::View> m_bg_button;
    std::shared_ptr<ui::Label> m_hotelName;
    std::shared_ptr<ui::Label> m_fuhao;
    std::shared_ptr<ui::Label> m_jiage;
    std::shared_ptr<ui::Label> m_hotelComment;
    std::shared_ptr<ui::View> m_line1;
    std::shared_ptr<ui::Label> m_hotelXingji;
    std::shared_ptr<ui::View> m_line2;
    std::shared_ptr<ui::Label> m_hotelJuli;
};

} // namespace lirvo
