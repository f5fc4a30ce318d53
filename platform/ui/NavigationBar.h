#pragma once

#include "ui/View.h"

#include <string>

namespace ui {

// The bar a navigation controller shows above its screens when its bar is
// not hidden: 44 points high, showing the top screen's title. The app's
// screens hide it and draw bars of their own.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44; // points

    NavigationBar() = default;
    explicit NavigationBar(const Rect& frame)
        : View(frame) {}

    const std::string& topItemTitle() const { return m_title; }
    void setTopItemTitle(std::string title) { m_title = std::move(title); }

    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;

private:
    std::string m_title;
};

} // namespace ui
