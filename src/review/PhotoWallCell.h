#pragma once

#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class View;
} // namespace ui

namespace lirvo {

// One stay of the photo wall: its date on the timeline, its title and a
// grid of its photos (filled by the wall).
class PhotoWallCell final : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PhotoWallCell";

    PhotoWallCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    ui::View& containerView() { return *m_containerView; }
    ui::Label& monthLabel() { return *m_monthLabel; }
    ui::Label& dayLabel() { return *m_dayLabel; }
    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::View& colLineView() { return *m_colLineView; }
    // The stay's row, set by the wall as it fills the cell.
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

private:
    std::shared_ptr<ui::View> m_containerView;
    std::shared_ptr<ui::Label> m_monthLabel;
    std::shared_ptr<ui::Label> m_dayLabel;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::View> m_colLineView;
    int m_row{0};
};

} // namespace lirvo
