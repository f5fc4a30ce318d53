#pragma once

#include "ui/Color.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// The switch's pill. Off, its own background shows as a thin rim around the
// contrast fill; on, the on fill covers everything and the contrast fill
// shrinks to nothing behind it.
class ToggleSwitchTrack final : public ui::View {
public:
    static constexpr double kAnimationSeconds = 0.25;

    ToggleSwitchTrack(const ui::Rect& frame, ui::Color onColor, ui::Color offColor, ui::Color contrastColor);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Animated: the change runs in a 0.25 s ease-out animation.
    void setOn(bool on, bool animated);

    // The contrast fill back to its full size, or down to (almost) nothing.
    void growContrastView();
    void shrinkContrastView();

    const ui::Color& onTintColor() const { return m_onTintColor; }
    // The on fill's colour.
    void setOnTintColor(ui::Color color);
    const ui::Color& tintColor() const { return m_tintColor; }
    // The track's own background: the rim when off.
    void setTintColor(ui::Color color);
    const ui::Color& contrastColor() const { return m_contrastColor; }
    // The off fill's colour.
    void setContrastColor(ui::Color color);

    ui::View& contrastView() { return *m_contrastView; }
    ui::View& onView() { return *m_onView; }

private:
    ui::Color m_onTintColor;
    ui::Color m_tintColor;
    ui::Color m_contrastColor;
    bool m_on{false};
    std::shared_ptr<ui::View> m_contrastView; // the off fill
    std::shared_ptr<ui::View> m_onView;       // the on fill, above the off fill
};

} // namespace lirvo
