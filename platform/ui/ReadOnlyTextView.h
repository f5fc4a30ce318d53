#pragma once

#include "ui/Font.h"
#include "ui/ScrollView.h"
#include "ui/TextMetrics.h"

#include <string>
#include <vector>

namespace ui {

// A text view that only shows (the editable one is `TextView`): a scrolling
// multi-line text. The text wraps by words within the view's
// width, less an inset of 8 points at each side; the content grows with it.
// Not editable here: it shows text, and takes touches only to scroll.
class ReadOnlyTextView : public ScrollView {
public:
    static constexpr double kTextInset = 8; // points, each side

    ReadOnlyTextView();
    explicit ReadOnlyTextView(const Rect& frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    // The lines the text is shown in, wrapped within the view's width.
    std::vector<std::string> shownLines() const;

    void setFrame(const Rect& frame) override;
    void drawRect(const Rect& rect) override;
    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;

private:
    double wrapWidth() const;
    void fitContent();

    std::string m_text;
    Font m_font{Font::systemFontOfSize(12)};
    Color m_textColor{Color::blackColor()};
    TextAlignment m_alignment{TextAlignment::Left};
    bool m_editable{true};
};

} // namespace ui
