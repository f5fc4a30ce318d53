/*
 * Builds a band with a centred label and a spinner laid over it at x 50. show() switches
 * visibility and spinner together, so the two cannot disagree after a call.
 */
#include "user/PagingFooter.h"

#include "ui/Font.h"
#include "ui/Label.h"

namespace lirvo {

PagingFooter::PagingFooter(double width)
    : m_view(std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeight}))
    , m_spinner(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray)) {
    m_view->setBackgroundColor(ui::Color::whiteColor());
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, width, kHeight});
    label->setText(kLoadingText);
    label->setFont(ui::Font::fontWithName("Helvetica", 20));
    label->setTextColor(ui::Color::grayColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clearColor());
    m_view->addSubview(label);
    m_spinner->setFrame({50, 0, 20, kHeight});
    m_view->addSubview(m_spinner);
    // Hidden from the start: a list that never calls show(true) displays no band.
    m_view->setHidden(true);
}

void PagingFooter::show(bool loading) {
    m_view->setHidden(!loading);
    if (loading)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
}

} // namespace lirvo
