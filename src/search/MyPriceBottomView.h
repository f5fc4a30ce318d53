#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"

#include <memory>

namespace lirvo {

// The pop-up's bottom bar: cancel on the left half, done on the right. The
// owner attaches the actions.
class MyPriceBottomView final : public ui::ImageView {
public:
    static constexpr double kButtonWidth = 159; // points
    static constexpr double kButtonHeight = 54; // points

    explicit MyPriceBottomView(const ui::Rect& frame);

    const std::shared_ptr<ui::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<ui::Button>& doneButton() const { return m_doneButton; }

private:
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::Button> m_doneButton;
};

} // namespace lirvo
