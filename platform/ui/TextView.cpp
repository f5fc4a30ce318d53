/*
 * Edits and shows text of several lines inside a scroll view. A change of text, font or frame
 * wraps the text again and sets the content size from the line count. Editing begins with the
 * delegate's consent, then the responder change, the news of it and the keyboard. Each insertion
 * or deletion then settles the selection, asks the delegate, replaces the bytes and reports the
 * change. The selection counts UTF-16 units while the text is UTF-8, so edits convert between the
 * two.
 */
#include "ui/TextView.h"

#include "core/NotificationCenter.h"
#include "core/Text.h"
#include "ui/DumpText.h"
#include "ui/GraphicsContext.h"
#include "ui/Keyboard.h"
#include "ui/TextUnits.h"

#include <algorithm>
#include <cmath>

namespace ui {

TextView::TextView() {
    updateContentSize();
}

TextView::TextView(const Rect& frame)
    : ScrollView(frame) {
    updateContentSize();
}

void TextView::setText(std::string text) {
    m_text = std::move(text);
    // The old selection may lie past the new text, so the cursor moves to the end.
    m_selection = {text_units::utf16Length(m_text), 0};
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(Font font) {
    m_font = std::move(font);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    m_editable = editable;
    // Ended by force, so the delegate cannot keep a read-only view in editing.
    if (!editable && isFirstResponder())
        endEditing(true);
}

void TextView::setTextViewDelegate(const std::weak_ptr<TextViewDelegate>& delegate) {
    m_delegate = delegate;
    // The scroll view gets the same object under its base type, also held weakly; an expired
    // delegate clears it.
    setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setFrame(const Rect& frame) {
    ScrollView::setFrame(frame);
    // A new width can change where lines break, and with it the height.
    updateContentSize();
}

std::vector<std::string> TextView::textLines() const {
    const double width = std::max(0.0, bounds().width() - 2 * kLinePadding);
    return TextMetrics::lines(m_text, m_font, width, LineBreakMode::WordWrap);
}

double TextView::contentHeight() const {
    // Empty text keeps the height of one line.
    const std::size_t lines = std::max<std::size_t>(1, m_text.empty() ? 1 : textLines().size());
    return static_cast<double>(lines) * m_font.lineHeight() + 2 * kVerticalInset;
}

void TextView::updateContentSize() {
    setContentSize({bounds().width(), contentHeight()});
}

// ---- editing ----

bool TextView::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    if (auto d = m_delegate.lock(); d && !d->textViewShouldBeginEditing(*this))
        return false;
    {
        // Lives only for the responder change and is gone before the delegate is told below.
        Keyboard::HandOver handOver;
        if (!ScrollView::becomeFirstResponder())
            return false;
    }
    // Keeps the view alive through the callbacks, which may drop its last owner.
    auto self = sharedView();
    m_editing = true;
    m_selection = {text_units::utf16Length(m_text), 0};
    if (auto d = m_delegate.lock())
        d->textViewDidBeginEditing(*this);
    core::NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, this);
    // The delegate or an observer may already have ended editing; the keyboard must not show then.
    if (isFirstResponder())
        Keyboard::shared().show(m_keyboardType, m_returnKeyType);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    if (!View::isForcingEndEditing()) {
        if (auto d = m_delegate.lock(); d && !d->textViewShouldEndEditing(*this))
            return false;
    }
    return ScrollView::resignFirstResponder();
}

void TextView::didResignFirstResponder() {
    // The end is reported only when a beginning was, and only once.
    if (!m_editing)
        return;
    auto self = sharedView();
    // Cleared before the callbacks, so they see a view that no longer edits.
    m_editing = false;
    if (auto d = m_delegate.lock())
        d->textViewDidEndEditing(*this);
    core::NotificationCenter::defaultCenter().post(kTextDidEndEditingNotification, this);
    Keyboard::shared().inputEnded();
}

void TextView::willMoveToWindow(Window* newWindow) {
    // Done before the base class handles the move, so editing does not outlast the view's place in
    // a window.
    if (!newWindow && isFirstResponder())
        endEditing(true);
    ScrollView::willMoveToWindow(newWindow);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    auto self = sharedView();
    ScrollView::touchesEnded(touches, event);
    if (m_editable && !isFirstResponder())
        becomeFirstResponder();
}

void TextView::setSelectedRange(TextRange range) {
    // Going to bytes and back holds the range to whole characters within the text. In "a😀b" the
    // range {2, 1} starts inside the emoji, so it becomes {1, 2} and covers all of it.
    std::size_t start = text_units::byteOffset(m_text, std::max(0, range.location));
    std::size_t end = text_units::byteOffset(m_text, std::max(0, range.location) + std::max(0, range.length));
    int location = text_units::utf16Length(std::string_view(m_text).substr(0, start));
    m_selection = {location, text_units::utf16Length(std::string_view(m_text).substr(start, end - start))};
}

// Expects a range already settled by setSelectedRange or built from one, since the new cursor is
// computed from its location unchecked: {1, 2} replaced by "xy" puts it at 3.
void TextView::replace(TextRange range, const std::string& text) {
    std::size_t start = text_units::byteOffset(m_text, range.location);
    std::size_t end = text_units::byteOffset(m_text, range.location + range.length);
    m_text.replace(start, end - start, text);
    m_selection = {range.location + text_units::utf16Length(text), 0};
}

bool TextView::insertText(const std::string& text) {
    if (!m_editing || text.empty())
        return false;
    auto self = sharedView(); // the delegate may let the view go
    // Settled first, so the range the delegate is asked about matches the bytes replaced.
    setSelectedRange(m_selection);
    const TextRange range = m_selection;
    if (auto d = m_delegate.lock(); d && !d->shouldChangeTextInRange(*this, range, text))
        return false;
    replace(range, text);
    userChangedText();
    return true;
}

bool TextView::deleteBackward() {
    if (!m_editing || m_text.empty())
        return false;
    auto self = sharedView();
    setSelectedRange(m_selection);
    TextRange range = m_selection;
    if (range.length == 0) {
        if (range.location == 0)
            return false;
        std::size_t cursor = text_units::byteOffset(m_text, range.location);
        std::size_t start = cursor;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. With the cursor at
        // 3 in "a😀b" it passes four bytes, which are two units, and the range becomes {1, 2}.
        do {
            --start;
        } while (start > 0 && (static_cast<unsigned char>(m_text[start]) & 0xC0) == 0x80);
        int units = text_units::utf16Length(std::string_view(m_text).substr(start, cursor - start));
        range = {range.location - units, units};
    }
    if (auto d = m_delegate.lock(); d && !d->shouldChangeTextInRange(*this, range, ""))
        return false;
    replace(range, "");
    userChangedText();
    return true;
}

void TextView::userChangedText() {
    // The size is updated first, so the delegate and then the observers find it matching the new
    // text. setText does not come through here and tells neither.
    updateContentSize();
    setNeedsDisplay();
    if (auto d = m_delegate.lock())
        d->textViewDidChange(*this);
    core::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

// ---- showing ----

void TextView::drawRect(const Rect&) {
    auto* context = GraphicsContext::current();
    if (!context || m_text.empty())
        return;
    // The height is the line count times the line height, which covers the whole text and not just
    // the part scrolled into view.
    const Rect area{kLinePadding, kVerticalInset, std::max(0.0, bounds().width() - 2 * kLinePadding),
                    contentHeight() - 2 * kVerticalInset};
    context->drawText(m_text, area, m_font, m_alignment);
}

std::vector<std::string> TextView::shownTexts() const {
    if (m_text.empty())
        return {};
    return {m_text};
}

std::vector<std::string> TextView::dumpFields() const {
    std::vector<std::string> fields;
    if (!m_text.empty())
        fields.push_back("text=" + quotedForDump(m_text));
    // Only a departure from the plain state adds a field, so an empty, editable, idle view adds
    // none.
    if (!m_editable)
        fields.push_back("readonly");
    if (m_editing)
        fields.push_back("editing");
    return fields;
}

} // namespace ui
