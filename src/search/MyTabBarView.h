#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"

#include <memory>

namespace lirvo {

// The hotel list's sort and filter bar: four buttons side by side (the
// screen titles them: default or distance, rating, filter, price), the last
// two with a small icon after their title. Selected or pressed, a button
// shows its tab picture and white text.
class MyTabBarView final : public ui::ImageView {
public:
    static constexpr int kPriceButtonTag = 30;

    explicit MyTabBarView(const ui::Rect& frame);

    const std::shared_ptr<ui::Button>& button0() const { return m_button0; }
    const std::shared_ptr<ui::Button>& button1() const { return m_button1; }
    const std::shared_ptr<ui::Button>& button2() const { return m_button2; }
    const std::shared_ptr<ui::Button>& button3() const { return m_button3; }
    const std::shared_ptr<ui::ImageView>& icon2() const { return m_icon2; }
    const std::shared_ptr<ui::ImageView>& icon3() const { return m_icon3; }

private:
    std::shared_ptr<ui::Button> m_button0;
    std::shared_ptr<ui::Button> m_button1;
    std::shared_ptr<ui::Button> m_button2;
    std::shared_ptr<ui::Button> m_button3;
    std::shared_ptr<ui::ImageView> m_icon2;
    std::shared_ptr<ui::ImageView> m_icon3;
};

} // namespace lirvo
