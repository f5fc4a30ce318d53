/*
 * Lays out and draws a block of wrapped text inside a scroll view. Whatever changes the text's
 * measure (the text, the font or the frame) runs fitContent, which measures the text again and
 * sets the scrollable content size from it. Colour and alignment affect only the drawing, so they
 * just ask for a redraw.
 */
#include "ui/ReadOnlyTextView.h"

#include "ui/DumpText.h"
#include "ui/GraphicsContext.h"

#include <algorithm>

namespace ui {

ReadOnlyTextView::ReadOnlyTextView() = default;

ReadOnlyTextView::ReadOnlyTextView(const Rect& frame)
    : ScrollView(frame) {
    fitContent();
}

void ReadOnlyTextView::setText(std::string text) {
    m_text = std::move(text);
    fitContent();
    setNeedsDisplay();
}

void ReadOnlyTextView::setFont(Font font) {
    m_font = std::move(font);
    fitContent();
    setNeedsDisplay();
}

void ReadOnlyTextView::setTextColor(Color color) {
    m_textColor = color;
    setNeedsDisplay();
}

void ReadOnlyTextView::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    setNeedsDisplay();
}

void ReadOnlyTextView::setFrame(const Rect& frame) {
    ScrollView::setFrame(frame);
    // Must follow the base call: the wrap width is taken from the new bounds.
    fitContent();
}

double ReadOnlyTextView::wrapWidth() const {
    // A view 100 points wide leaves 84 for text; one 10 wide gives 0, not -6.
    return std::max(0.0, bounds().width() - 2 * kTextInset);
}

std::vector<std::string> ReadOnlyTextView::shownLines() const {
    if (m_text.empty())
        return {};
    // With no room left between the insets, the text is measured without a width limit instead of
    // at width zero; fitContent makes the same choice.
    const double width = wrapWidth() > 0 ? wrapWidth() : TextMetrics::kUnbounded;
    return TextMetrics::lines(m_text, m_font, width, LineBreakMode::WordWrap);
}

// The content is the wrapped text with its insets, never shorter than the view.
void ReadOnlyTextView::fitContent() {
    const double width = wrapWidth() > 0 ? wrapWidth() : TextMetrics::kUnbounded;
    const Size text = TextMetrics::sizeOfText(m_text, m_font, {width, TextMetrics::kUnbounded});
    // In a view 50 high, text 60 high gives a content height of 76, while text 20 high needs only
    // 36 and gets 50.
    setContentSize({bounds().width(), std::max(bounds().height(), text.height + 2 * kTextInset)});
}

void ReadOnlyTextView::drawRect(const Rect&) {
    auto* context = GraphicsContext::current();
    if (!context || m_text.empty())
        return;
    context->setFillColor(m_textColor);
    const Size text = TextMetrics::sizeOfText(m_text, m_font, {wrapWidth(), TextMetrics::kUnbounded});
    context->drawText(m_text, Rect{kTextInset, kTextInset, wrapWidth(), text.height}, m_font, m_alignment);
}

std::vector<std::string> ReadOnlyTextView::shownTexts() const {
    if (m_text.empty())
        return {};
    return {m_text};
}

std::vector<std::string> ReadOnlyTextView::dumpFields() const {
    std::vector<std::string> fields;
    if (!m_text.empty())
        fields.push_back("text=" + quotedForDump(m_text));
    if (!m_editable)
        fields.push_back("readOnly");
    return fields;
}

} // namespace ui
