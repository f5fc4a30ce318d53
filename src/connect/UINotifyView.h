#pragma once

#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace lirvo {

// The connect layer's toast: a rounded dark panel with an icon and white
// text beside it, faded in, held a while and faded out. Hidden (opacity 0)
// until presented; it never takes itself off the screen, its owner does.
//
//   auto toast = UINotifyView::notifyViewWithImage(icon, "设置成功");
//   view->addSubview(toast);
//   toast->presentWithDuration(1.0, 0.5, view.get(), [] { ... });
//
// Main thread only.
class UINotifyView : public ui::View {
    struct Private {};

public:
    static constexpr double kDefaultRoundness = 10;            // points
    static constexpr double kDefaultDestinationOpacity = 0.75; // the panel's alpha when fully shown
    static constexpr double kBorderWidth = 1;                  // points
    static constexpr double kTextFontSize = 14;                // points, bold

    static ui::Rect defaultFrame() { return {0, 0, 280, 45}; }
    // A new toast of the default frame (initWithImage:text:).
    static std::shared_ptr<UINotifyView> notifyViewWithImage(ui::ImagePtr image, std::string text);

    explicit UINotifyView(Private);

    // ---- properties ----
    const ui::ImagePtr& image() const { return m_image; }
    // The icon view shows it (half its size), then the pair is laid out again.
    void setImage(ui::ImagePtr image);
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    double roundness() const { return m_roundness; }
    void setRoundness(double roundness);
    const ui::Color& borderColor() const { return m_borderColor; }
    void setBorderColor(ui::Color color);
    // Kept only.
    bool bordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    double destinationOpacity() const { return m_destinationOpacity; }
    void setDestinationOpacity(double opacity) { m_destinationOpacity = opacity; }
    // Icon and text show (alpha 1) above 0 and hide at 0; the panel's
    // background is black at this alpha. Animatable.
    double currentOpacity() const { return m_currentOpacity; }
    void setCurrentOpacity(double opacity);
    // From the start of a presentation until its fade-out has finished.
    bool isAnimating() const { return m_isAnimating; }

    // The panel, the icon view and the text, made on first use.
    const std::shared_ptr<ui::View>& backgroundView();
    const std::shared_ptr<ui::ImageView>& imageView();
    const std::shared_ptr<ui::Label>& textLabel();

    // ---- showing ----
    // Fades in over `speed` seconds to the destination opacity; when that
    // fade finishes (and only then: an interrupted fade-in starts nothing)
    // holds `duration` seconds and fades out over `speed` (fadeAfter). The
    // caller adds the toast to `view`; the toast does not use it.
    void presentWithDuration(double duration, double speed, ui::View* view, std::function<void()> completion);
    // After `delay` seconds fades out over `speed`; then isAnimating turns
    // off and the completion, when given, runs.
    void fadeAfter(double delay, double speed, std::function<void()> completion);

    // Icon and text side by side, centred as a pair in the panel.
    void ajustTextAndImagePosition();

    std::string className() const override { return "UINotifyView"; }

private:
    void initWithImage(ui::ImagePtr image, std::string text);

    ui::ImagePtr m_image;
    std::string m_text;
    double m_roundness{kDefaultRoundness};
    ui::Color m_borderColor{ui::Color::clearColor()};
    bool m_bordered{false};
    double m_destinationOpacity{kDefaultDestinationOpacity};
    double m_currentOpacity{0};
    bool m_isAnimating{false};
    std::shared_ptr<ui::View> m_backgroundView; // subviews of this view, made on first use
    std::shared_ptr<ui::ImageView> m_imageView;
    std::shared_ptr<ui::Label> m_textLabel;
};

} // namespace lirvo
