#pragma once

#include "ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// What alerts and action sheets share: a title, a list of buttons with a
// cancel (and, for sheets, a destructive) index, a tag, and whether it is on
// the screen. Showing never blocks: it puts the popup on the list of open
// popups (which keeps it alive, as the system does) and returns; pressing a
// button tells the delegate, then dismisses. Indices of -1 mean "none".
class Popup : public View {
public:
    // The title; empty for none. A nil title (none given) and an empty one
    // are told apart by hasTitle, as screens and dumps do.
    const std::string& title() const;
    bool hasTitle() const { return m_title.has_value(); }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }

    // Appends a button; returns its index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    const std::vector<std::string>& buttonTitles() const { return m_buttons; }
    // The first button with that title, or -1.
    int indexOfButtonWithTitle(const std::string& title) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(int index) { m_cancelButtonIndex = index; }
    int firstOtherButtonIndex() const;
    virtual int destructiveButtonIndex() const { return -1; }

    bool isVisible() const { return m_visible; }

    // Tells the delegate the button was pressed, then dismisses with it.
    // False (and nothing happens) when the popup is not shown or the index
    // is not a button.
    bool pressButtonAtIndex(int index);
    // Takes the popup off the screen: will-dismiss, gone from the list,
    // did-dismiss. Nothing happens when it is not shown.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The popups on the screen, in the order they were shown.
    static std::vector<std::shared_ptr<Popup>> openPopups();
    // Drops every open popup without telling anyone (tests).
    static void resetForTesting();

    std::vector<std::string> shownTexts() const override;
    std::vector<std::string> dumpFields() const override;

protected:
    Popup() = default;
    // Puts the popup on the screen (the list of open popups).
    void present();

    virtual void tellClicked(int index) = 0;
    virtual void tellWillDismiss(int index) = 0;
    virtual void tellDidDismiss(int index) = 0;
    virtual std::string message() const { return {}; }

private:
    std::optional<std::string> m_title;
    std::vector<std::string> m_buttons;
    int m_cancelButtonIndex{-1};
    bool m_visible{false};
};

} // namespace ui
