/*
 * Declares a spinner view whose state is a style, an optional colour and two flags, one for
 * animating and one for hiding when stopped. Starting and stopping change the view's hidden state
 * along with the flag.
 */
#pragma once

#include "ui/View.h"

#include <optional>

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// A spinner: animating or not. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    static constexpr double kLargeSize = 37; // points
    static constexpr double kSmallSize = 20; // points

    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    explicit ActivityIndicatorView(const Rect& frame);

    ActivityIndicatorStyle activityIndicatorViewStyle() const { return m_style; }
    // Leaves the frame alone: going from White to WhiteLarge changes sizeThatFits from 20 to 37,
    // but the view keeps its size until someone resizes it.
    void setActivityIndicatorViewStyle(ActivityIndicatorStyle style) { m_style = style; }
    const std::optional<Color>& color() const { return m_color; }
    void setColor(std::optional<Color> color) { m_color = color; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    Size sizeThatFits(Size size) const override;
    std::vector<std::string> dumpFields() const override;

private:
    ActivityIndicatorStyle m_style{ActivityIndicatorStyle::White};
    // Empty until a colour is set.
    std::optional<Color> m_color;
    bool m_hidesWhenStopped{true};
    bool m_animating{false};
};

} // namespace ui
