#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// The help panel under the booking form's help button: a title bar with a
// close button over an instruction picture. The form fills the title and
// the picture (guarantee rules or how cash-back is earned) and wires the
// close button.
class HelpPopView final : public ui::View {
public:
    explicit HelpPopView(const ui::Rect& frame);

    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Button& closeButton() { return *m_closeButton; }
    ui::ImageView& instructionView() { return *m_instructionView; }

private:
    std::shared_ptr<ui::ImageView> m_titleBar;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Button> m_closeButton;
    std::shared_ptr<ui::ImageView> m_instructionView;
};

} // namespace lirvo
