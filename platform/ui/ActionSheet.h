#pragma once

#include "ui/Popup.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;

// Told when a sheet's button is pressed and as it goes away; every entry does
// nothing unless overridden.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
};

// An action sheet: the destructive button first (index 0) when there is one,
// then the other buttons, then the cancel button last. The delegate is weak.
class ActionSheet : public Popup {
public:
    ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);

    static std::shared_ptr<ActionSheet> create(std::optional<std::string> title,
                                               std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::optional<std::string> destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {}) {
        return std::make_shared<ActionSheet>(std::move(title), std::move(delegate),
                                             std::move(cancelButtonTitle), std::move(destructiveButtonTitle),
                                             std::move(otherButtonTitles));
    }

    int destructiveButtonIndex() const override { return m_destructiveButtonIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveButtonIndex = index; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }

    // Shows the sheet over a view (kept weakly, for tests to read).
    void showInView(View& view);
    std::shared_ptr<View> shownInView() const { return m_shownIn.lock(); }

protected:
    void tellClicked(int index) override;
    void tellWillDismiss(int index) override;
    void tellDidDismiss(int index) override;

private:
    int m_destructiveButtonIndex{-1};
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::weak_ptr<View> m_shownIn;
};

} // namespace ui
