#pragma once

#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/MainLoop.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

class MyPercentLayer;

// A hotel's score as a ring with the number in its middle. Setting a score
// with animation counts the ring up to it on a 0.02 s timer of the main run
// loop, one hundredth of the ring per tick. Made with std::make_shared (the
// count-up reaches it weakly); main thread only.
class MyPercentView final : public ui::View {
public:
    static constexpr double kDefaultRadius = 30; // points
    static constexpr double kTickSeconds = 0.02; // seconds per step of the count-up
    static constexpr double kThumbDistance = 75; // points from the centre
    static constexpr const char* kUnitText = "分";

    explicit MyPercentView(const ui::Rect& frame, double radius = kDefaultRadius);
    ~MyPercentView() override;
    MyPercentView(const MyPercentView&) = delete;
    MyPercentView& operator=(const MyPercentView&) = delete;

    double percent() const { return m_percent; }
    // The score, counted up to.
    void setPercent(double score) { setPercent(score, true); }
    void setPercent(double score, bool animated);
    // No score to show (the hotel has none): the ring stays empty of green
    // and neither a number nor the unit shows; a later score shows as usual.
    void setNoScore();
    bool hasScore() const { return m_hasScore; }

    // Stops a running count-up where it is (the screen that shows the ring is going).
    void stopCounting();
    bool isCounting() const { return m_counting; }

    ui::Label& percentLabel() { return *m_percentLabel; }
    ui::Label& unitLabel() { return *m_unitLabel; }
    MyPercentLayer& percentLayer() { return *m_percentLayer; }
    ui::Layer& thumbLayer() { return *m_thumbLayer; }
    int num() const { return m_num; }

    void layoutSubviews() override;
    std::string className() const override { return "MyPercentView"; }

private:
    void setup(double radius);
    void timeAction();
    void animate(int n);
    int target() const;

    std::shared_ptr<ui::Label> m_percentLabel;
    std::shared_ptr<ui::Label> m_unitLabel;
    std::shared_ptr<MyPercentLayer> m_percentLayer;
    std::shared_ptr<ui::Layer> m_thumbLayer;
    ui::ImagePtr m_thumb; // none is set
    double m_percent{0};
    bool m_hasScore{true};
    int m_num{100};
    // The count-up ticks as the kit's animation work (one tick pending at a
    // time), so whoever finishes a screen's animations finishes it too.
    void scheduleTick();
    bool m_counting{false};
    ui::MainLoop::Id m_tick{0}; // the pending tick while counting
};

} // namespace lirvo
