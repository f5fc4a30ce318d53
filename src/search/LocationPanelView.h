#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <memory>

namespace lirvo {

// The strip above a location list: a place mark, the address (or what the
// list is near) centred in white, and a button to locate again.
class LocationPanelView final : public ui::ImageView {
public:
    explicit LocationPanelView(const ui::Rect& frame);

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Button>& refreshButton() const { return m_refreshButton; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return m_iconView; }

private:
    std::shared_ptr<ui::ImageView> m_iconView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Button> m_refreshButton;
};

} // namespace lirvo
