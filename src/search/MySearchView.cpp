/*
 * Builds the keyword box and answers its text field's questions. create() constructs the view and
 * then makes it the delegate of its own field. The delegate answers let editing, clearing and
 * returning go ahead, and only the return key does something more.
 */
#include "search/MySearchView.h"

namespace lirvo {

std::shared_ptr<MySearchView> MySearchView::create(const ui::Rect& frame) {
    auto box = std::make_shared<MySearchView>(frame);
    // The delegate is set here because no shared_ptr to the view exists yet while its constructor
    // runs.
    box->m_searchTextField->setDelegate(box);
    return box;
}

MySearchView::MySearchView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    setImage(ui::Image::imageNamed("search_text_22x138.png"));
    const double x = frame.x();
    const double y = frame.y();
    // The offsets turn parent coordinates into the view's own: in a frame at (10, 50) the icon
    // goes to (3, 1), which is (13, 51) in the parent.
    m_iconView = std::make_shared<ui::ImageView>(ui::Rect{13 - x, 51 - y, 65, 24});
    m_iconView->setImage(ui::Image::imageNamed("search_status_27x143.png"));
    addSubview(m_iconView);

    m_listButton = std::make_shared<ui::Button>(ui::Rect{21 - x, 51 - y, 56, 24});
    m_listButton->setBackgroundColor(ui::Color::clearColor());
    m_listButton->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    m_listButton->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
    m_listButton->setTitle(std::string("位置"), ui::controlState::kNormal);
    addSubview(m_listButton);

    // Unlike the icon and the button, the field is placed in the view's own coordinates: it starts
    // at 75, and its width ends it 10 points short of the right edge.
    m_searchTextField = std::make_shared<ui::TextField>(ui::Rect{75, 5, frame.width() - 85, frame.height()});
    m_searchTextField->setBackgroundColor(ui::Color::clearColor());
    m_searchTextField->setFont(ui::Font::systemFontOfSize(14));
    m_searchTextField->setPlaceholder("请输入关键字");
    m_searchTextField->setReturnKeyType(ui::ReturnKeyType::Search);
    addSubview(m_searchTextField);
}

bool MySearchView::textFieldShouldBeginEditing(ui::TextField& /*textField*/) {
    return true;
}

void MySearchView::textFieldDidBeginEditing(ui::TextField& /*textField*/) {}

bool MySearchView::textFieldShouldEndEditing(ui::TextField& /*textField*/) {
    return true;
}

bool MySearchView::shouldChangeCharactersInRange(ui::TextField& /*textField*/, ui::TextRange /*range*/,
                                                 const std::string& /*replacement*/) {
    return true;
}

bool MySearchView::textFieldShouldClear(ui::TextField& /*textField*/) {
    return true;
}

bool MySearchView::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

} // namespace lirvo
