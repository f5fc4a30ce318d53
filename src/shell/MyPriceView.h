#pragma once

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A price as list cells, room pages and the booking form show it: the
// amount right-aligned in large figures, the currency mark ("￥") in small
// type just in front of it, both standing on the view's bottom edge.
class MyPriceView final : public ui::View {
public:
    explicit MyPriceView(const ui::Rect& frame);

    ui::Label& priceLabel() { return *m_priceLabel; }
    ui::Label& markLabel() { return *m_markLabel; }

    const std::string& mark() const { return m_mark; }
    // The currency mark; the mark is then placed in front of the price.
    void setMark(const std::string& mark);
    const std::string& text() const { return m_text; }
    // The price; the mark follows the start of the price text.
    void setText(const std::string& text);
    const std::optional<ui::Color>& textColor() const { return m_textColor; }
    // Both labels.
    void setTextColor(ui::Color color);
    const std::optional<ui::Font>& markFont() const { return m_markFont; }
    // Only the mark's height is measured again.
    void setMarkFont(const ui::Font& font);
    const std::optional<ui::Font>& priceFont() const { return m_priceFont; }
    void setPriceFont(const ui::Font& font);

private:
    ui::Size measure(const ui::Label& label) const;
    void placeMark();

    std::shared_ptr<ui::Label> m_priceLabel;
    std::shared_ptr<ui::Label> m_markLabel;
    std::string m_mark;
    std::string m_text;
    std::optional<ui::Color> m_textColor;
    std::optional<ui::Font> m_markFont;
    std::optional<ui::Font> m_priceFont;
};

} // namespace lirvo
