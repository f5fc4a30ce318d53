#pragma once

#include "ui/Image.h"
#include "ui/View.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace lirvo {

// A red count drawn from digit pictures on a stretched background, in the
// corner of whatever carries it (see AddBadge.h). It takes no touches: a
// finger on it reaches the view beneath. Values below 1 draw nothing; the
// pictures cover four digits, so 10000 and more draw as 9999.
class BadgeView final : public ui::View {
public:
    static constexpr std::int32_t kMaxShownValue = 9999;
    static constexpr double kDigitTop = 5; // points

    explicit BadgeView(const ui::Rect& frame);

    // Stores the value and draws it again.
    void setBadge(std::int32_t value);
    std::int32_t badgeValue() const { return m_badgeValue.load(); }
    // Stores the value without drawing.
    void setBadgeValue(std::int32_t value) { m_badgeValue.store(value); }

    // The digit pictures 0 to 9 and the background.
    const std::array<ui::ImagePtr, 10>& nums() const { return m_nums; }
    const ui::ImagePtr& bgImg() const { return m_bgImg; }

    void drawRect(const ui::Rect& rect) override;

    // Touches go on to the next responder; user interaction is off, so they
    // arrive only when someone hands them over.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

    std::vector<std::string> dumpFields() const override;

private:
    std::array<ui::ImagePtr, 10> m_nums;
    ui::ImagePtr m_bgImg;
    std::atomic<std::int32_t> m_badgeValue{0};
};

} // namespace lirvo
