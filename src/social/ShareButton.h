#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <memory>

namespace lirvo {

// One channel of the share panel: a 60 x 60 button with the channel's icon
// (rounded corners) above its name.
class ShareButton final : public ui::Button {
public:
    static constexpr double kSize = 60; // points, square

    explicit ShareButton(const ui::Rect& frame);

    const std::shared_ptr<ui::ImageView>& iconView() const { return m_iconView; }
    // The channel's name under the icon (a label of its own, not the button's title).
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    // The channel, 0 to 5.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

private:
    std::shared_ptr<ui::ImageView> m_iconView;
    std::shared_ptr<ui::Label> m_titleLabel;
    int m_index{0};
};

} // namespace lirvo
