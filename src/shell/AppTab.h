#pragma once

#include "ui/Button.h"

#include <memory>
#include <string>

namespace lirvo {

// One button of the tab bar: its icon in the normal state and the icon's
// "_selected" picture in the selected state, shown at its own size in the
// middle of the button. A tab has no highlighted look: touching it neither
// highlights nor dims it.
class AppTab final : public ui::Button {
public:
    // initWithIconImageName: without a name the tab has no pictures.
    explicit AppTab(const std::string& iconImageName = {});
    static std::shared_ptr<AppTab> initWithIconImageName(const std::string& iconImageName) {
        return std::make_shared<AppTab>(iconImageName);
    }

    // "menu_search.png" gives "menu_search_selected.png".
    static std::string selectedImageName(const std::string& iconImageName);

    // Does nothing: a tab is never highlighted.
    void setHighlighted(bool highlighted) override;
    // A new frame asks for a redraw.
    void setFrame(const ui::Rect& frame) override;
    // Centres the picture at its own size.
    void layoutSubviews() override;
};

} // namespace lirvo
