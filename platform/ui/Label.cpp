/*
 * Measures a text, works out where it sits and records its drawing. The setters here store a value
 * and mark the view for redisplay. No measurement is cached, so sizing, placing and line splitting
 * each start afresh from the current text, font and break mode. drawRect takes its rectangle from
 * textRectForBounds, which is virtual, so an override moves the drawn text too.
 */
#include "ui/Label.h"

#include "ui/DumpText.h"

namespace ui {

Label::Label() {
    setUserInteractionEnabled(false);
}

Label::Label(const Rect& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    m_text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font) {
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color) {
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative count becomes 0, so the tests for a limit only have to tell 0, 1 and more apart.
    m_numberOfLines = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    m_enabled = enabled;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
    // A one-line label reports its full width even when that exceeds the width asked for; a width
    // of 0 or less also counts as no limit.
    double width = m_numberOfLines == 1 || size.width <= 0 ? TextMetrics::kUnbounded : size.width;
    return TextMetrics::sizeOfText(m_text, m_font, {width, TextMetrics::kUnbounded}, m_lineBreakMode,
                                   m_numberOfLines);
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    Size text = TextMetrics::sizeOfText(m_text, m_font, bounds.size, m_lineBreakMode, numberOfLines);
    // In bounds 100 wide at x 0, a text 40 wide starts at 0 when left-aligned, 30 when centred and
    // 60 when right-aligned.
    double x = bounds.x();
    if (m_alignment == TextAlignment::Center) {
        x += (bounds.width() - text.width) / 2;
    } else if (m_alignment == TextAlignment::Right) {
        x += bounds.width() - text.width;
    }
    double y = bounds.y() + (bounds.height() - text.height) / 2;
    return {x, y, text.width, text.height};
}

std::vector<std::string> Label::shownLines() const {
    if (m_text.empty()) {
        return {};
    }
    double width = bounds().width() > 0 ? bounds().width() : TextMetrics::kUnbounded;
    if (m_numberOfLines == 1) {
        // Laid out without a width limit, so only the first line counts and the bounds do not
        // shorten it.
        return {TextMetrics::lines(m_text, m_font, TextMetrics::kUnbounded, m_lineBreakMode).front()};
    }
    auto lines = TextMetrics::lines(m_text, m_font, width, m_lineBreakMode);
    if (m_numberOfLines > 0 && lines.size() > static_cast<std::size_t>(m_numberOfLines)) {
        lines.resize(static_cast<std::size_t>(m_numberOfLines));
    }
    return lines;
}

void Label::drawRect(const Rect&) {
    auto* context = GraphicsContext::current();
    if (!context || m_text.empty()) {
        return;
    }
    // Highlighting without a highlighted colour set falls back to the normal text colour.
    Color color = m_highlighted && m_highlightedTextColor ? *m_highlightedTextColor : m_textColor;
    context->setFillColor(color);
    context->drawText(m_text, textRectForBounds(bounds(), m_numberOfLines), m_font, m_alignment);
}

std::vector<std::string> Label::shownTexts() const {
    if (m_text.empty()) {
        return {};
    }
    return {m_text};
}

std::vector<std::string> Label::dumpFields() const {
    std::vector<std::string> fields;
    if (!m_text.empty()) {
        fields.push_back("text=" + quotedForDump(m_text));
    }
    return fields;
}

} // namespace ui
