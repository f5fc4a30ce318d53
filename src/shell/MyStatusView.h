#pragma once

#include "ui/ImageView.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// The facility badges of a hotel row: Wi-Fi and parking, two small pictures
// side by side. The style says which show: 0 none, 1 Wi-Fi, 2 parking, 3
// both (Wi-Fi first); any other value none.
class MyStatusView final : public ui::View {
public:
    static constexpr const char* kWifiImage = "hotel_detail_wifi_412x410.png";
    static constexpr const char* kParkImage = "hotel_detail_park_447x410.png";
    static constexpr double kBadgeSize = 10; // points

    explicit MyStatusView(const ui::Rect& frame);

    int style() const { return m_style; }
    // Nothing happens for the style already shown.
    void setStyle(int style);

    ui::ImageView& firstBadge() { return *m_first; }
    ui::ImageView& secondBadge() { return *m_second; }

private:
    std::shared_ptr<ui::ImageView> m_first;
    std::shared_ptr<ui::ImageView> m_second;
    int m_style{0};
};

} // namespace lirvo
