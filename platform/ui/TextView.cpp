#include "ui/TextView.h"

#include "ui/DumpText.h"
#include "ui/GraphicsContext.h"

#include <algorithm>

namespace ui {

TextView::TextView() = default;

TextView::TextView(const Rect& frame)
    : ScrollView(frame) {
    fitContent();
}

void TextView::setText(std::string text) {
    m_text = std::move(text);
    fitContent();
    setNeedsDisplay();
}

void TextView::setFont(Font font) {
    m_font = std::move(font);
    fitContent();
    setNeedsDisplay();
}

void TextView::setTextColor(Color color) {
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextView::setFrame(const Rect& frame) {
    ScrollView::setFrame(frame);
    fitContent();
}

double TextView::wrapWidth() const {
    return std::max(0.0, bounds().width() - 2 * kTextInset);
}

std::vector<std::string> TextView::shownLines() const {
    if (m_text.empty())
        return {};
    const double width = wrapWidth() > 0 ? wrapWidth() : TextMetrics::kUnbounded;
    return TextMetrics::lines(m_text, m_font, width, LineBreakMode::WordWrap);
}

// The content is the wrapped text with its insets, never shorter than the view.
void TextView::fitContent() {
    const double width = wrapWidth() > 0 ? wrapWidth() : TextMetrics::kUnbounded;
    const Size text = TextMetrics::sizeOfText(m_text, m_font, {width, TextMetrics::kUnbounded});
    setContentSize({bounds().width(), std::max(bounds().height(), text.height + 2 * kTextInset)});
}

void TextView::drawRect(const Rect&) {
    auto* context = GraphicsContext::current();
    if (!context || m_text.empty())
        return;
    context->setFillColor(m_textColor);
    const Size text = TextMetrics::sizeOfText(m_text, m_font, {wrapWidth(), TextMetrics::kUnbounded});
    context->drawText(m_text, Rect{kTextInset, kTextInset, wrapWidth(), text.height}, m_font, m_alignment);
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
    if (!m_editable)
        fields.push_back("readOnly");
    return fields;
}

} // namespace ui
