#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// One sub-score of the comment list's header: its name, a bar filled in
// proportion to the score (out of 10) and the score's text.
class MyRatingView final : public ui::View {
public:
    static constexpr double kTitleWidth = 39; // points
    static constexpr double kBarWidth = 51;   // points
    static constexpr double kBarHeight = 7;   // points

    explicit MyRatingView(const ui::Rect& frame);

    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Label& valueLabel() { return *m_valueLabel; }
    ui::ImageView& ratingBgView() { return *m_ratingBgView; }
    ui::ImageView& ratingScoreView() { return *m_ratingScoreView; }

    const std::optional<std::string>& value() const { return m_value; }
    // Shows a score text; the same text again changes nothing.
    void setValue(const std::string& value);

    std::string className() const override { return "MyRatingView"; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_valueLabel;
    std::shared_ptr<ui::ImageView> m_ratingBgView;
    std::shared_ptr<ui::ImageView> m_ratingScoreView;
    std::optional<std::string> m_value;
};

} // namespace lirvo
