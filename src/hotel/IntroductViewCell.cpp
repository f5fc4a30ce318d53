/*
 * Lays a traffic line and a description label over the same area of one cell, and refits the line
 * to its text on request. Both start visible, so the user of the cell hides the one it does not
 * need.
 */
#include "hotel/IntroductViewCell.h"

namespace lirvo {

IntroductViewCell::IntroductViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    m_introductView = std::make_shared<IntroductView>(ui::Rect{0, 0, frame().width(), 79});
    m_introductView->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_introductView);

    m_detailTextView = std::make_shared<ui::Label>(ui::Rect{10, 5, 300, 100});
    m_detailTextView->setBackgroundColor(ui::Color::clearColor());
    m_detailTextView->setTextColor(ui::Color::colorWithWhite(0.6, 1));
    m_detailTextView->setNumberOfLines(0);
    m_detailTextView->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    addSubview(m_detailTextView);
}

// Measures the text as it is now, so it has to be called after the text is set; a content height
// of 50 gives a line of 93.
void IntroductViewCell::resetFrame() {
    ui::TextView& detail = m_introductView->detailView();
    const double height = detail.contentHeight();
    ui::Rect frame = detail.frame();
    frame.size.height = height;
    detail.setFrame(frame);
    ui::Rect band = m_introductView->moreBgView().frame();
    band.size.height = height;
    m_introductView->moreBgView().setFrame(band);
    ui::Rect whole = m_introductView->frame();
    whole.size.height = height + IntroductView::kClosedHeight;
    m_introductView->setFrame(whole);
}

} // namespace lirvo
