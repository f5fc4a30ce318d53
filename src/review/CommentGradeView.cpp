/*
 * Builds a row of three picture buttons with a marker picture and turns a tap into the value 1, 0
 * or -1. A tap reaches buttonClicked, which tells the buttons apart by address and passes the
 * matching number to setValue. setValue stores the number and slides the marker, so the two change
 * together.
 */
#include "review/CommentGradeView.h"

#include "shell/ControlActions.h"
#include "ui/Label.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

// The content is built after make_shared returns: build takes a shared pointer to the view, which
// does not exist yet inside the constructor.
std::shared_ptr<CommentGradeView> CommentGradeView::create(const ui::Rect& frame) {
    auto view = std::make_shared<CommentGradeView>(frame);
    view->build();
    return view;
}

CommentGradeView::CommentGradeView(const ui::Rect& frame)
    : ui::View(frame) {}

void CommentGradeView::build() {
    std::weak_ptr<CommentGradeView> weak = std::static_pointer_cast<CommentGradeView>(sharedView());
    static const char* const icons[] = {"comment_btn_1.png", "comment_btn_2.png", "comment_btn_3.png"};
    static const char* const titles[] = {"好评", "中评", "差评"};
    static const double xs[] = {3.5, 70.5, 137.5};
    std::shared_ptr<ui::Button>* buttons[] = {&m_button0, &m_button1, &m_button2};
    for (int i = 0; i < 3; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({xs[i], 0, 67, 33.5});
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{7, 8.5, 16.5, 16.5});
        icon->setImage(ui::Image::imageNamed(icons[i]));
        button->addSubview(icon);
        auto label = std::make_shared<ui::Label>(ui::Rect{30.5, 8.5, 36.5, 16.5});
        label->setBackgroundColor(ui::Color::clearColor());
        label->setFont(ui::Font::systemFontOfSize(14));
        label->setText(titles[i]);
        button->addSubview(label);
        button->addTarget(weak,
                          "buttonClicked:", controlActions::boundTo(weak)(&CommentGradeView::buttonClicked),
                          ui::controlEvent::kTouchUpInside);
        addSubview(button);
        *buttons[i] = button;
    }
    // Starts at 34, the place setValue uses for positive values, so it agrees with the initial
    // value of 1.
    m_arrowsView = std::make_shared<ui::ImageView>(ui::Rect{34, 0, 14, 7});
    m_arrowsView->setImage(ui::Image::imageNamed("comment_arrows.png"));
    addSubview(m_arrowsView);
}

void CommentGradeView::buttonClicked(ui::Control& sender) {
    if (&sender == m_button0.get())
        setValue(1);
    else if (&sender == m_button1.get())
        setValue(0);
    else if (&sender == m_button2.get())
        setValue(-1);
}

void CommentGradeView::setValue(int value) {
    m_value = value;
    // The animation block holds the marker weakly and copies the value, so it does not need the
    // view to be alive.
    std::weak_ptr<ui::ImageView> marker = m_arrowsView;
    ui::ViewAnimation::animate(kMoveSeconds, [marker, value] {
        if (auto arrows = marker.lock()) {
            ui::Rect frame = arrows->frame();
            // Only the sign counts here: 5 would move the marker to 34 like 1 does, while m_value
            // keeps the 5.
            frame.origin.x = value > 0 ? 34 : value == 0 ? 101 : 167;
            arrows->setFrame(frame);
        }
    });
}

} // namespace lirvo
