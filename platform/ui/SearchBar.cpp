/*
 * Builds a search bar from a background, a text field and a cancel button, and passes text,
 * placeholder, keyboard type and first responder calls on to the field. The field answers its
 * editing hooks by looking up the bar's delegate through a raw pointer back to the bar, which the
 * bar's destructor clears. Showing or hiding the cancel button changes the view tree and asks for
 * layout; layoutSubviews then works out the frames.
 */
#include "ui/SearchBar.h"

#include "ui/SystemLook.h"

#include <cmath>

namespace ui {

namespace {

class SearchBarBackground final : public View {
public:
    std::string className() const override { return SearchBar::kBackgroundClassName; }
};

class SearchBarCancelButton final : public Button {
public:
    SearchBarCancelButton()
        : Button(ButtonType::RoundedRect) {}
    std::string className() const override { return SearchBar::kCancelButtonClassName; }
};

constexpr double kFieldMargin = 8; // points, around the field

} // namespace

// The bar's text field: it hands its questions and news to the bar's delegate.
class SearchBarField final : public TextField {
public:
    explicit SearchBarField(SearchBar* bar)
        : m_bar(bar) {}

    std::string className() const override { return SearchBar::kTextFieldClassName; }
    void detach() { m_bar = nullptr; }

protected:
    // Without a delegate the answer is yes. The bar is dereferenced only after a delegate was
    // found, and delegate() finds one only while m_bar is set, so the hooks below need no null
    // check of their own.
    bool askShouldBeginEditing() override {
        auto d = delegate();
        return !d || d->searchBarShouldBeginEditing(*m_bar);
    }
    void tellDidBeginEditing() override {
        if (auto d = delegate()) {
            d->searchBarTextDidBeginEditing(*m_bar);
        }
    }
    bool askShouldEndEditing() override {
        auto d = delegate();
        return !d || d->searchBarShouldEndEditing(*m_bar);
    }
    void tellDidEndEditing() override {
        if (auto d = delegate()) {
            d->searchBarTextDidEndEditing(*m_bar);
        }
    }
    bool askShouldChangeCharacters(TextRange range, const std::string& replacement) override {
        auto d = delegate();
        return !d || d->shouldChangeTextInRange(*m_bar, range, replacement);
    }
    // SearchBarDelegate has no question for clearing, so it is allowed without asking.
    bool askShouldClear() override { return true; }
    bool askShouldReturn() override {
        if (auto d = delegate()) {
            d->searchBarSearchButtonClicked(*m_bar);
        }
        return false; // the search key leaves the keyboard up
    }
    void tellTextChanged() override {
        if (auto d = delegate()) {
            d->textDidChange(*m_bar, text());
        }
    }

private:
    // The caller keeps the returned pointer for the whole callback, so the delegate stays alive
    // even if the screen lets it go meanwhile.
    std::shared_ptr<SearchBarDelegate> delegate() const { return m_bar ? m_bar->delegate() : nullptr; }

    SearchBar* m_bar{nullptr}; // owns this field; cleared when it goes
};

SearchBar::SearchBar() {
    build();
}

SearchBar::SearchBar(const Rect& frame)
    : View(frame) {
    build();
}

SearchBar::~SearchBar() {
    // The field is shared and may outlive the bar; without this its hooks would reach through a
    // dangling pointer. The cast holds because build() alone sets m_field, and it makes a
    // SearchBarField.
    static_cast<SearchBarField&>(*m_field).detach();
}

// Run once by each constructor. The cancel button is made here but joins the view tree only in
// setShowsCancelButton().
void SearchBar::build() {
    m_background = std::make_shared<SearchBarBackground>();
    m_background->setBackgroundColor(Color::colorWithRGB255(201, 201, 206));
    m_field = std::make_shared<SearchBarField>(this);
    m_field->setBorderStyle(TextBorderStyle::RoundedRect);
    m_field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    m_field->setReturnKeyType(ReturnKeyType::Search);
    m_field->setBackgroundColor(Color::whiteColor());
    m_field->setFont(Font::systemFontOfSize(14));
    m_cancelButton = std::make_shared<SearchBarCancelButton>();
    m_cancelButton->setTitle("Cancel", controlState::kNormal);
    // The bar owns the button, so the action may hold the bar itself.
    m_cancelButton->addAction(
        "cancel:", [this](Control&, const Event*) { userPressedCancel(); }, controlEvent::kTouchUpInside);
    View* parts = this;
    if (SystemLook::isSevenOrLater()) {
        m_container = View::create();
        addSubview(m_container);
        parts = m_container.get();
    }
    // The background goes in first so that it lies behind the field.
    parts->addSubview(m_background);
    parts->addSubview(m_field);
    setNeedsLayout();
}

const std::string& SearchBar::text() const {
    return m_field->text();
}

void SearchBar::setText(std::string text) {
    m_field->setText(std::move(text));
}

const std::string& SearchBar::placeholder() const {
    return m_field->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder) {
    m_field->setPlaceholder(std::move(placeholder));
}

KeyboardType SearchBar::keyboardType() const {
    return m_field->keyboardType();
}

void SearchBar::setKeyboardType(KeyboardType type) {
    m_field->setKeyboardType(type);
}

// The second argument has no effect: the button comes or goes at once. A call that changes nothing
// returns early and asks for no layout.
void SearchBar::setShowsCancelButton(bool shows, bool) {
    if (shows == m_showsCancelButton) {
        return;
    }
    m_showsCancelButton = shows;
    if (shows) {
        View* parts = m_container ? m_container.get() : this;
        parts->addSubview(m_cancelButton);
    } else {
        m_cancelButton->removeFromSuperview();
    }
    setNeedsLayout();
}

bool SearchBar::becomeFirstResponder() {
    return m_field->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return m_field->resignFirstResponder();
}

bool SearchBar::isEditing() const {
    return m_field->isEditing();
}

// Only tells the delegate; the text, the keyboard and the button stay as they are unless the
// delegate changes them.
bool SearchBar::userPressedCancel() {
    if (!m_showsCancelButton) {
        return false;
    }
    // Holds the bar during the callback, which may drop the screen's last reference to it.
    auto self = sharedView();
    if (auto d = m_delegate.lock()) {
        d->searchBarCancelButtonClicked(*this);
    }
    return true;
}

// In a 320 by 44 bar the field gets x 8, y (44 - 28) / 2 = 8 and width 320 - 16 = 304. With the
// cancel button 68 more go, leaving 236; the button starts at 320 - 8 - 60 = 252, 8 points after
// the field's end at 244.
void SearchBar::layoutSubviews() {
    Rect b = bounds();
    if (m_container) {
        m_container->setFrame({0, 0, b.width(), b.height()});
    }
    m_background->setFrame({0, 0, b.width(), b.height()});
    double cancelWidth = m_showsCancelButton ? kCancelButtonWidth + kFieldMargin : 0;
    // Rounded down to a whole point: a bar 45 high gives 8.5, so the field starts at 8.
    double fieldY = std::floor((b.height() - kFieldHeight) / 2);
    // A bar narrower than its margins and button would give a negative width; it becomes 0.
    m_field->setFrame(
        {kFieldMargin, fieldY, std::max(0.0, b.width() - 2 * kFieldMargin - cancelWidth), kFieldHeight});
    if (m_showsCancelButton) {
        m_cancelButton->setFrame(
            {b.width() - kFieldMargin - kCancelButtonWidth, fieldY, kCancelButtonWidth, kFieldHeight});
    }
}

std::vector<std::string> SearchBar::dumpFields() const {
    std::vector<std::string> fields;
    if (m_showsCancelButton) {
        fields.push_back("cancel");
    }
    return fields;
}

} // namespace ui
