/*
 * Keeps UTF-8 text with a selection counted in UTF-16 units, and converts between the two around
 * each edit. An editing session opens in becomeFirstResponder and closes in
 * didResignFirstResponder, with m_editing marking the time between. User edits first ask the
 * delegate, then change text and selection, then call userChangedText to tell delegate, control
 * targets and notification observers in that order. Since those callbacks may release the field,
 * methods that go on working afterwards hold a shared pointer to it. Drawing and dumps read the
 * text through shownText, which masks a secure field.
 */
#include "ui/TextField.h"

#include "core/NotificationCenter.h"
#include "core/Text.h"
#include "ui/DumpText.h"
#include "ui/GraphicsContext.h"
#include "ui/Keyboard.h"
#include "ui/TextUnits.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Puts the cursor at the end, because the old selection need not fit the new text. Sends no change
// message; those go out only for user edits, through userChangedText.
void TextField::setText(std::string text) {
    m_text = std::move(text);
    m_selection = {text_units::utf16Length(m_text), 0};
    setNeedsDisplay();
}

// Negative values count as 0, so {-3, 2} selects the first two units. The trip to byte offsets and
// back makes the stored range describe the text as it is now, which is why the edit methods pass
// their own selection through here before using it.
void TextField::setSelectedRange(TextRange range) {
    std::size_t start = text_units::byteOffset(m_text, std::max(0, range.location));
    std::size_t end = text_units::byteOffset(m_text, std::max(0, range.location) + std::max(0, range.length));
    int location = text_units::utf16Length(std::string_view(m_text).substr(0, start));
    m_selection = {location, text_units::utf16Length(std::string_view(m_text).substr(start, end - start))};
}

void TextField::setPlaceholder(std::string placeholder) {
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(Font font) {
    m_font = std::move(font);
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    m_borderStyle = style;
    setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    if (m_leftView) {
        m_leftView->removeFromSuperview();
    }
    m_leftView = std::move(view);
    if (m_leftView) {
        addSubview(m_leftView);
    }
    setNeedsLayout();
}

// A mode change needs only a layout pass, since layoutSubviews decides whether the side view is
// hidden.
void TextField::setLeftViewMode(TextFieldViewMode mode) {
    m_leftViewMode = mode;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (m_rightView) {
        m_rightView->removeFromSuperview();
    }
    m_rightView = std::move(view);
    if (m_rightView) {
        addSubview(m_rightView);
    }
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    m_rightViewMode = mode;
    setNeedsLayout();
}

// One rule for the left view, the right view and the clear button. Two of the modes depend on
// m_editing, so the code that flips it must also ask for layout.
bool TextField::sideViewShown(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

// An empty field shows no clear button, even in mode Always.
bool TextField::isClearButtonShown() const {
    return !m_text.empty() && sideViewShown(m_clearButtonMode);
}

// ---- editing ----

bool TextField::becomeFirstResponder() {
    // Already being first responder counts as success and repeats none of the begin messages.
    if (isFirstResponder()) {
        return true;
    }
    // The delegate is asked last, so it hears the question only when the field is able to begin.
    if (!canBecomeFirstResponder() || !window() || !askShouldBeginEditing()) {
        return false;
    }
    {
        // The keyboard stays up while it passes from one input to the next.
        Keyboard::HandOver handOver;
        // If the base refuses, m_editing is still false and no begin message has gone out, so
        // there is nothing to undo.
        if (!Control::becomeFirstResponder()) {
            return false;
        }
    }
    auto self = sharedView(); // a delegate may let the field go
    // Set before the callbacks, so that a listener already finds the field editing and can insert
    // text.
    m_editing = true;
    // Clears directly: neither askShouldClear nor userChangedText runs for this.
    if (m_clearsOnBeginEditing) {
        m_text.clear();
    }
    m_selection = {text_units::utf16Length(m_text), 0}; // a tap puts the cursor at the end
    setNeedsLayout();
    setNeedsDisplay();
    tellDidBeginEditing();
    sendActionsForControlEvents(controlEvent::kEditingDidBegin);
    core::NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, this);
    // Any of the callbacks above may have made the field resign again; the keyboard must not come
    // up for a field that is no longer the input.
    if (isFirstResponder()) {
        Keyboard::shared().show(m_keyboardType, m_returnKeyType);
    }
    return true;
}

// Only decides whether the field may stop. The end of the session itself, with its messages, is
// handled in didResignFirstResponder. A forced end skips the delegate's veto.
bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    if (!View::isForcingEndEditing() && !askShouldEndEditing()) {
        return false;
    }
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    // Lets the end messages go out once per session, and not at all for a field that never got as
    // far as editing.
    if (!m_editing) {
        return;
    }
    auto self = sharedView();
    // Cleared before the callbacks, so a listener that calls insertText or deleteBackward from
    // here is refused.
    m_editing = false;
    setNeedsLayout();
    setNeedsDisplay();
    tellDidEndEditing();
    sendActionsForControlEvents(controlEvent::kEditingDidEnd);
    core::NotificationCenter::defaultCenter().post(kTextDidEndEditingNotification, this);
    Keyboard::shared().inputEnded();
}

void TextField::willMoveToWindow(Window* newWindow) {
    // A field that leaves the screen stops editing, whatever its delegate says.
    if (!newWindow && isFirstResponder()) {
        // Passing true asks for the forced form, so the delegate cannot keep a field editing
        // without a window.
        endEditing(true);
    }
    Control::willMoveToWindow(newWindow);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    // The base class may run control actions that release the field, and its state is read again
    // afterwards.
    auto self = sharedView();
    Control::touchesEnded(touches, event);
    // A tap on a field already editing leaves the cursor where it is.
    if (isEnabled() && !isFirstResponder()) {
        becomeFirstResponder();
    }
}

// Replaces the selection, or inserts at the cursor when its length is 0. With "abcd" and selection
// {1, 2}, inserting "X" gives "aXd" and the cursor {2, 0}. Returns false, with the text unchanged
// by this method, when not editing, when given nothing, or when the delegate refuses.
bool TextField::insertText(const std::string& text) {
    if (!m_editing || text.empty()) {
        return false;
    }
    setSelectedRange(m_selection); // the text may have changed under the cursor
    // A copy, so the edit uses the very range the delegate was asked about even if the delegate
    // moves the selection.
    const TextRange range = m_selection;
    if (!askShouldChangeCharacters(range, text)) {
        return false;
    }
    // Byte offsets are taken after the question, because the delegate may have changed the text
    // while answering.
    std::size_t start = text_units::byteOffset(m_text, range.location);
    std::size_t end = text_units::byteOffset(m_text, range.location + range.length);
    m_text.replace(start, end - start, text);
    m_selection = {range.location + text_units::utf16Length(text), 0};
    userChangedText();
    return true;
}

// Deletes the selection if there is one, otherwise the one code point before the cursor.
bool TextField::deleteBackward() {
    if (!m_editing || m_text.empty()) {
        return false;
    }
    setSelectedRange(m_selection);
    TextRange range = m_selection;
    if (range.length == 0) {
        if (range.location == 0) {
            return false; // nothing before the cursor
        }
        std::size_t cursor = text_units::byteOffset(m_text, range.location);
        std::size_t start = cursor;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a character is
        // never cut in half. For "a😀" with the cursor at unit 3, the byte offset goes from 5 to 1;
        // those 4 bytes are 2 units, and the range becomes {1, 2}.
        do {
            --start;
        } while (start > 0 && (static_cast<unsigned char>(m_text[start]) & 0xC0) == 0x80);
        int units = text_units::utf16Length(std::string_view(m_text).substr(start, cursor - start));
        range = {range.location - units, units};
    }
    if (!askShouldChangeCharacters(range, "")) {
        return false;
    }
    std::size_t start = text_units::byteOffset(m_text, range.location);
    std::size_t end = text_units::byteOffset(m_text, range.location + range.length);
    m_text.erase(start, end - start);
    m_selection = {range.location, 0};
    userChangedText();
    return true;
}

// Does not require editing, because the clear button's mode can show it outside a session as well.
bool TextField::userPressedClear() {
    if (m_text.empty() || !askShouldClear()) {
        return false;
    }
    m_text.clear();
    m_selection = {};
    userChangedText();
    return true;
}

// The result says whether the field was editing, not whether it stopped. It stops here only if the
// delegate agrees and some target listens for kEditingDidEndOnExit; without such a target the
// delegate has to resign the field itself.
bool TextField::userPressedReturn() {
    if (!m_editing) {
        return false;
    }
    auto self = sharedView();
    if (askShouldReturn() && !actionsForControlEvent(controlEvent::kEditingDidEndOnExit).empty()) {
        sendActionsForControlEvents(controlEvent::kEditingDidEndOnExit);
        // Goes through the normal path, so the delegate can still refuse in askShouldEndEditing.
        resignFirstResponder();
    }
    return true;
}

// Call this only after text and selection are both final, since each listener may read or replace
// them.
void TextField::userChangedText() {
    auto self = sharedView();
    setNeedsDisplay();
    setNeedsLayout();
    tellTextChanged();
    sendActionsForControlEvents(controlEvent::kEditingChanged);
    core::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

// No delegate, or one already destroyed, means yes; the other ask methods follow the same rule.
// The locked pointer keeps the delegate alive for the length of the call.
bool TextField::askShouldBeginEditing() {
    auto d = m_delegate.lock();
    return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::tellDidBeginEditing() {
    if (auto d = m_delegate.lock()) {
        d->textFieldDidBeginEditing(*this);
    }
}

bool TextField::askShouldEndEditing() {
    auto d = m_delegate.lock();
    return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::tellDidEndEditing() {
    if (auto d = m_delegate.lock()) {
        d->textFieldDidEndEditing(*this);
    }
}

// The range is in UTF-16 units of the text before the change; an empty replacement means a
// deletion.
bool TextField::askShouldChangeCharacters(TextRange range, const std::string& replacement) {
    auto d = m_delegate.lock();
    return !d || d->shouldChangeCharactersInRange(*this, range, replacement);
}

bool TextField::askShouldClear() {
    auto d = m_delegate.lock();
    return !d || d->textFieldShouldClear(*this);
}

bool TextField::askShouldReturn() {
    auto d = m_delegate.lock();
    return !d || d->textFieldShouldReturn(*this);
}

// ---- geometry ----

Rect TextField::textRectForBounds(const Rect& bounds) const {
    // Narrows the bounds from both sides. A side view does not add to the border inset: the larger
    // of the two counts. Without a border, a 30-point left view in a 200-point field leaves x = 30
    // and width 170.
    double left = bounds.minX();
    double right = bounds.maxX();
    if (m_borderStyle == TextBorderStyle::RoundedRect) {
        left += kRoundedRectInset;
        right -= kRoundedRectInset;
    }
    if (m_leftView && sideViewShown(m_leftViewMode)) {
        left = std::max(left, leftViewRectForBounds(bounds).maxX());
    }
    // A visible right view takes the place of the clear button, so only one of them takes room
    // from the text.
    if (m_rightView && sideViewShown(m_rightViewMode)) {
        right = std::min(right, rightViewRectForBounds(bounds).minX());
    } else if (isClearButtonShown()) {
        right = std::min(right, clearButtonRectForBounds(bounds).minX());
    }
    // The width stops at zero when the side views together are wider than the field.
    return {left, bounds.minY(), std::max(0.0, right - left), bounds.height()};
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    return {bounds.maxX() - kClearButtonSize - 5,
            bounds.minY() + std::floor((bounds.height() - kClearButtonSize) / 2), kClearButtonSize,
            kClearButtonSize};
}

// Uses the view's own size, unscaled, flush with the edge. Rounding down keeps the vertical offset
// whole: a 20-point view in a 31-point field sits 5 points down.
Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!m_leftView) {
        return {};
    }
    Size size = m_leftView->bounds().size;
    return {bounds.minX(), bounds.minY() + std::floor((bounds.height() - size.height) / 2), size.width,
            size.height};
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    if (!m_rightView) {
        return {};
    }
    Size size = m_rightView->bounds().size;
    return {bounds.maxX() - size.width, bounds.minY() + std::floor((bounds.height() - size.height) / 2),
            size.width, size.height};
}

// Side views are hidden rather than removed, so they can return when editing starts or ends.
void TextField::layoutSubviews() {
    if (m_leftView) {
        m_leftView->setFrame(leftViewRectForBounds(bounds()));
        m_leftView->setHidden(!sideViewShown(m_leftViewMode));
    }
    if (m_rightView) {
        m_rightView->setFrame(rightViewRectForBounds(bounds()));
        m_rightView->setHidden(!sideViewShown(m_rightViewMode));
    }
}

// A secure field yields one bullet per UTF-16 unit, so "ab" gives two. The placeholder is returned
// unmasked, and only while the text is empty.
std::string TextField::shownText() const {
    if (!m_text.empty()) {
        if (!m_secure) {
            return m_text;
        }
        std::string dots;
        for (int i = 0; i < text_units::utf16Length(m_text); ++i) {
            dots += "\u2022";
        }
        return dots;
    }
    return m_placeholder;
}

void TextField::drawRect(const Rect&) {
    auto* context = GraphicsContext::current();
    if (!context) {
        return;
    }
    // Drawn before the check for empty text, so a field with nothing to show still gets its
    // background.
    if (m_background) {
        context->drawImage(m_background, borderRectForBounds(bounds()));
    }
    std::string shown = shownText();
    if (shown.empty()) {
        return;
    }
    Rect area = m_text.empty() ? placeholderRectForBounds(bounds())
                               : (m_editing ? editingRectForBounds(bounds()) : textRectForBounds(bounds()));
    context->drawText(shown, area, m_font, m_alignment);
}

std::vector<std::string> TextField::shownTexts() const {
    std::string shown = shownText();
    if (shown.empty()) {
        return {};
    }
    return {shown};
}

std::vector<std::string> TextField::dumpFields() const {
    std::vector<std::string> fields;
    if (!m_text.empty()) {
        // A secure field is dumped as its bullets, which show the length but not the text.
        fields.push_back("text=" + quotedForDump(m_secure ? shownText() : m_text));
    }
    // Listed even while text covers it, so the dump can tell more than the screen does.
    if (!m_placeholder.empty()) {
        fields.push_back("placeholder=" + quotedForDump(m_placeholder));
    }
    if (m_keyboardType != KeyboardType::Default) {
        fields.push_back("keyboard=" + keyboardTypeName(m_keyboardType));
    }
    if (m_editing) {
        fields.push_back("editing");
    }
    for (auto& field : Control::dumpFields()) {
        fields.push_back(std::move(field));
    }
    return fields;
}

} // namespace ui
