#pragma once

#include "ui/Font.h"
#include "ui/TextMetrics.h"
#include "ui/View.h"

#include <optional>
#include <string>

namespace ui {

// A read-only text. It measures with TextMetrics and draws (records) its
// text in its text rectangle, vertically centred. Labels take no touches
// unless told to.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color color);
    const std::optional<Color>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<Color> color) { m_highlightedTextColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const std::optional<Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color> color) { m_shadowColor = color; }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset) { m_shadowOffset = offset; }
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSize = adjusts; }

    // The text's size within `size` by the label's lines and break mode.
    Size sizeThatFits(Size size) const override;
    // Where the text goes within `bounds`: its measured size, aligned by the
    // text alignment and centred vertically.
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // The lines the text is shown in, wrapped within the bounds.
    std::vector<std::string> shownLines() const;

    void drawRect(const Rect& rect) override;
    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;

private:
    std::string m_text;
    Font m_font;
    Color m_textColor{Color::blackColor()};
    std::optional<Color> m_highlightedTextColor;
    TextAlignment m_alignment{TextAlignment::Left};
    int m_numberOfLines{1};
    LineBreakMode m_lineBreakMode{LineBreakMode::TruncatingTail};
    bool m_highlighted{false};
    bool m_enabled{true};
    std::optional<Color> m_shadowColor;
    Size m_shadowOffset{0, -1};
    bool m_adjustsFontSize{false};
};

} // namespace ui
