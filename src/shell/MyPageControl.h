#pragma once

#include "ui/Image.h"
#include "ui/PageControl.h"

namespace lirvo {

// Page dots drawn with pictures: the current page's dot shows one image,
// every other dot another. The dots are redrawn when an image is set, when
// a touch moves the page, and when the owner calls updateDots after setting
// the page itself.
class MyPageControl final : public ui::PageControl {
public:
    explicit MyPageControl(const ui::Rect& frame)
        : ui::PageControl(frame) {}
    static std::shared_ptr<MyPageControl> initWithFrame(const ui::Rect& frame) {
        return std::make_shared<MyPageControl>(frame);
    }

    const ui::ImagePtr& imagePageStateNormal() const { return m_imagePageStateNormal; }
    void setImagePageStateNormal(ui::ImagePtr image);
    const ui::ImagePtr& imagePageStateHighlighted() const { return m_imagePageStateHighlighted; }
    void setImagePageStateHighlighted(ui::ImagePtr image);

    // Each dot shows the highlighted image on the current page and the
    // normal one elsewhere; nothing while neither image is set.
    void updateDots();

    void endTrackingWithTouch(const ui::Touch& touch, const ui::Event& event) override;

private:
    ui::ImagePtr m_imagePageStateNormal;
    ui::ImagePtr m_imagePageStateHighlighted;
};

} // namespace lirvo
