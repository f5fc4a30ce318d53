#pragma once

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The small text-on-image tag of hotel cells: the owner puts the tag's
// picture into bankBgView; the text sits centred on it, a little in from the
// left where the tag's point is.
class MyBackView final : public ui::View {
public:
    explicit MyBackView(const ui::Rect& frame);

    ui::Label& backLabel() { return *m_backLabel; }
    ui::ImageView& bankBgView() { return *m_bankBgView; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const std::optional<ui::Color>& textColor() const { return m_textColor; }
    void setTextColor(ui::Color color);
    const std::optional<ui::Font>& font() const { return m_font; }
    void setFont(const ui::Font& font);

private:
    std::shared_ptr<ui::Label> m_backLabel;
    std::shared_ptr<ui::ImageView> m_bankBgView;
    std::string m_text;
    std::optional<ui::Color> m_textColor;
    std::optional<ui::Font> m_font;
};

} // namespace lirvo
