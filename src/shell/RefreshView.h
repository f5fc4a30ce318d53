#pragma once

#include "shell/RefreshViewDelegate.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// The pull-to-refresh header above a list. The list's screen gives it its
// four parts (arrow, spinner, status and last-update labels), sets it up on
// its scroll view and passes on three of its scroll-view messages. A pull
// past 60 points shows "松开即刷新..." and, let go there, tells the delegate;
// while loading the header stays open above the content.
//
// It holds its scroll view and its delegate weakly: the screen owns both,
// and a header that kept them would keep the screen alive.
class RefreshView final : public ui::View {
public:
    static constexpr double kPullThreshold = 60; // points
    static constexpr double kSlideSeconds = 0.3;
    static constexpr const char* kPullText = "下拉可以刷新...";
    static constexpr const char* kReleaseText = "松开即刷新...";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kLastUpdatedPrefix = "最后更新: ";

    explicit RefreshView(const ui::Rect& frame);

    // ---- parts, given by the owner ----
    const std::shared_ptr<ui::ImageView>& refreshArrowImageView() const { return m_arrow; }
    void setRefreshArrowImageView(std::shared_ptr<ui::ImageView> view) { m_arrow = std::move(view); }
    const std::shared_ptr<ui::ActivityIndicatorView>& refreshIndicator() const { return m_indicator; }
    void setRefreshIndicator(std::shared_ptr<ui::ActivityIndicatorView> view) {
        m_indicator = std::move(view);
    }
    const std::shared_ptr<ui::Label>& refreshStatusLabel() const { return m_statusLabel; }
    void setRefreshStatusLabel(std::shared_ptr<ui::Label> label) { m_statusLabel = std::move(label); }
    const std::shared_ptr<ui::Label>& refreshLastUpdatedTimeLabel() const { return m_lastUpdatedLabel; }
    void setRefreshLastUpdatedTimeLabel(std::shared_ptr<ui::Label> label) {
        m_lastUpdatedLabel = std::move(label);
    }

    // Goes into the scroll view behind everything, just above its content.
    void setupWithOwner(const std::shared_ptr<ui::ScrollView>& owner,
                        const std::weak_ptr<RefreshViewDelegate>& delegate);
    std::shared_ptr<ui::ScrollView> owner() const { return m_owner.lock(); }
    std::shared_ptr<RefreshViewDelegate> delegate() const { return m_delegate.lock(); }

    bool isLoading() const { return m_isLoading; }
    bool isDragging() const { return m_isDragging; }

    void startLoading();
    // Writes the last-update time (the clock's) and closes the header.
    void stopLoading();

    // ---- passed on by the owner's scroll-view delegate ----
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView);
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate);

private:
    void setStatus(const char* text);

    std::shared_ptr<ui::ImageView> m_arrow;
    std::shared_ptr<ui::ActivityIndicatorView> m_indicator;
    std::shared_ptr<ui::Label> m_statusLabel;
    std::shared_ptr<ui::Label> m_lastUpdatedLabel;
    std::weak_ptr<ui::ScrollView> m_owner;
    std::weak_ptr<RefreshViewDelegate> m_delegate;
    bool m_isLoading{false};
    bool m_isDragging{false};
};

} // namespace lirvo
