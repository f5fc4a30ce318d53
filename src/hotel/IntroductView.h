#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextView.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// One traffic line of a hotel's introduction: the place and its distance,
// an arrow, and under them (shown while the row is open) the taxi time and
// fare on a grey band.
class IntroductView final : public ui::View {
public:
    static constexpr double kClosedHeight = 43; // points
    static constexpr double kBandHeight = 36;   // points

    explicit IntroductView(const ui::Rect& frame);

    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Label& valueLabel() { return *m_valueLabel; }
    ui::ImageView& arrowView() { return *m_arrowView; }
    ui::View& moreBgView() { return *m_moreBgView; }
    ui::ImageView& iconView() { return *m_iconView; }
    ui::TextView& detailView() { return *m_detailView; }

    std::string className() const override { return "IntroductView"; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_valueLabel;
    std::shared_ptr<ui::ImageView> m_arrowView;
    std::shared_ptr<ui::View> m_moreBgView;
    std::shared_ptr<ui::ImageView> m_iconView;
    std::shared_ptr<ui::TextView> m_detailView;
};

} // namespace lirvo
