#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"

#include <memory>

namespace lirvo {

// The keyword box's drop-down: search by hotel location ("酒店位置") or by
// hotel name ("酒店名称").
class MySelectView final : public ui::ImageView {
public:
    explicit MySelectView(const ui::Rect& frame);

    const std::shared_ptr<ui::Button>& button0() const { return m_button0; }
    const std::shared_ptr<ui::Button>& button1() const { return m_button1; }

private:
    std::shared_ptr<ui::Button> m_button0;
    std::shared_ptr<ui::Button> m_button1;
};

} // namespace lirvo
