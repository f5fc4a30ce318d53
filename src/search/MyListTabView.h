#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"

#include <memory>

namespace lirvo {

// The two tabs in the hotel list's header: all hotels ("全部") and
// recommended hotels ("推荐"), each half the width.
class MyListTabView final : public ui::ImageView {
public:
    explicit MyListTabView(const ui::Rect& frame);

    const std::shared_ptr<ui::Button>& tabButton0() const { return m_tabButton0; }
    const std::shared_ptr<ui::Button>& tabButton1() const { return m_tabButton1; }

private:
    std::shared_ptr<ui::Button> m_tabButton0;
    std::shared_ptr<ui::Button> m_tabButton1;
};

} // namespace lirvo
