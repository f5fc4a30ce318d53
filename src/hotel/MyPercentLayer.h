#pragma once

#include "ui/Layer.h"

namespace lirvo {

// The score ring: an orange sector for the part of the ring not reached and
// a green sector for the score's share, both between the inner and the outer
// radius and both starting at the top. `percent` is the orange share (0 to 1).
// What it draws is recorded, not painted.
class MyPercentLayer final : public ui::Layer {
public:
    MyPercentLayer() = default;

    double percent() const { return m_percent; }
    void setPercent(double percent) { m_percent = percent; }
    double innerRadius() const { return m_innerRadius; }
    void setInnerRadius(double radius) { m_innerRadius = radius; }
    double outerRadius() const { return m_outerRadius; }
    void setOuterRadius(double radius) { m_outerRadius = radius; }

    void drawInContext(ui::GraphicsContext& context) override;
    std::string className() const override { return "MyPercentLayer"; }

    // The two fills (orange, then green) in the layer's terms.
    static ui::Color orangeColor();
    static ui::Color greenColor();

private:
    void DrawRight(ui::GraphicsContext& context) const;
    void DrawLeft(ui::GraphicsContext& context) const;

    double m_percent{0};
    double m_innerRadius{0}; // points
    double m_outerRadius{0}; // points
};

} // namespace lirvo
