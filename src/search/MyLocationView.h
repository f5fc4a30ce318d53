#pragma once

#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The distance tag of a hotel row: the text right-aligned over the whole
// view and a small pin just left of where the text begins.
class MyLocationView final : public ui::View {
public:
    static constexpr const char* kMarkImage = "location_icon_536x399.png";
    static constexpr double kMarkSide = 7;    // points
    static constexpr double kMarkOffset = 12; // points from the text's left edge to the pin's

    explicit MyLocationView(const ui::Rect& frame);

    // None until a text is given.
    const std::optional<std::string>& text() const { return m_text; }
    // The same text again changes nothing; a new one moves the pin to the
    // text's left edge (an empty text puts it 12 points from the right).
    void setText(const std::string& text);
    const std::optional<ui::Color>& textColor() const { return m_textColor; }
    void setTextColor(ui::Color color);

    ui::ImageView& markView() { return *m_markView; }
    ui::Label& priceLabel() { return *m_priceLabel; }

private:
    std::optional<std::string> m_text;
    std::optional<ui::Color> m_textColor;
    std::shared_ptr<ui::ImageView> m_markView;
    std::shared_ptr<ui::Label> m_priceLabel;
};

} // namespace lirvo
