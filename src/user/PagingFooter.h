#pragma once

#include "ui/ActivityIndicatorView.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// The footer of the user centre's paged lists: a white band 30 points high
// with "正在加载..." and a grey spinner, hidden except while a further page
// loads.
class PagingFooter final {
public:
    static constexpr const char* kLoadingText = "正在加载...";
    static constexpr double kHeight = 30; // points

    explicit PagingFooter(double width);

    const std::shared_ptr<ui::View>& view() const { return m_view; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return m_spinner; }

    // Shows the band and runs the spinner, or hides the band and stops it.
    void show(bool loading);
    bool isShown() const { return !m_view->isHidden(); }

private:
    std::shared_ptr<ui::View> m_view;
    std::shared_ptr<ui::ActivityIndicatorView> m_spinner;
};

} // namespace lirvo
