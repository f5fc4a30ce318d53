#pragma once

#include "ui/Color.h"
#include "ui/View.h"

#include <optional>

namespace lirvo {

// The small ring the remote pictures show while their bytes arrive: a faint
// disc, the received part filled clockwise from the top with a round cap at
// each end, the middle cut out.
class CircularProgressView final : public ui::View {
public:
    static constexpr double kDefaultSide = 40; // points

    // 40 x 40 at the origin.
    CircularProgressView();
    explicit CircularProgressView(const ui::Rect& frame);

    // The colours the last drawing used; each drawing sets them again, so
    // values set from outside do not change the look.
    const std::optional<ui::Color>& trackTintColor() const { return m_trackTintColor; }
    void setTrackTintColor(std::optional<ui::Color> color) { m_trackTintColor = color; }
    const std::optional<ui::Color>& progressTintColor() const { return m_progressTintColor; }
    void setProgressTintColor(std::optional<ui::Color> color) { m_progressTintColor = color; }
    // 0 to 1; the ring is drawn again.
    float progress() const { return m_progress; }
    void setProgress(float progress);

    void drawRect(const ui::Rect& rect) override;

private:
    std::optional<ui::Color> m_trackTintColor;
    std::optional<ui::Color> m_progressTintColor;
    float m_progress{0};
};

} // namespace lirvo
