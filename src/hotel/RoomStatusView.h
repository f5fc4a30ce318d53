#pragma once

#include "ui/Label.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// One fact line of the room overlay: a grey title ("楼层") and a dark value
// beside it. The caller sets the title once and the value per room.
class RoomStatusView final : public ui::View {
public:
    explicit RoomStatusView(const ui::Rect& frame);

    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Label& valueLabel() { return *m_valueLabel; }

    std::string className() const override { return "RoomStatusView"; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_valueLabel;
};

} // namespace lirvo
