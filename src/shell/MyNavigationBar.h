#pragma once

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace lirvo {

class MyNumberBox;

// The bar at the top of every screen (the platform's own bar stays hidden):
// a background, a left item (menu or back), a right item (a predefined
// button, an image or a text) and a centred title. It never talks to a
// navigation controller: each item is a button that sends the screen's own
// action on touch-up-inside.
//
// From system 7 the bar is 64 points high and its items sit 10 points lower,
// under the status bar; before, 44. Made with the init... factories.
class MyNavigationBar final : public ui::View {
public:
    static constexpr double kBarWidth = 320;      // points
    static constexpr double kItemBoxSide = 44;    // points
    static constexpr double kItemFontSize = 15;   // points
    static constexpr double kTitleFontSize = 19;  // points
    static constexpr double kTitleMaxWidth = 220; // points
    static constexpr double kTitleMaxHeight = 40; // points

    // Left item styles.
    static constexpr int kLeftMenu = 1;
    static constexpr int kLeftBack = 2;

    // ---- making one (the frame follows the system version) ----
    // No background.
    static std::shared_ptr<MyNavigationBar> init();
    static std::shared_ptr<MyNavigationBar> initWithBgColor(ui::Color color);
    // The named picture over the whole bar; the bar itself clear.
    static std::shared_ptr<MyNavigationBar> initWithBgImage(const std::string& imageName);
    // The system's bar picture: "nav_bar_7.png" from system 7, "nav_bar_bg" before.
    static std::shared_ptr<MyNavigationBar> initWithBgImage();

    MyNavigationBar();

    // ---- items ----
    // Each add replaces the side's earlier box with a new one holding a new
    // button that sends `action` (named `actionName`, while `target` lives).
    // Style 1 "nav_menu_btn", style 2 "nav_back_btn", at the picture's size;
    // any other style a button without picture and a zero frame.
    void addLeftItemWithStyle(int style, std::weak_ptr<const void> target, std::string actionName,
                              ui::Control::Action action);
    // The picture at half its size.
    void addLeftItemWithImage(const ui::ImagePtr& image, std::weak_ptr<const void> target,
                              std::string actionName, ui::Control::Action action);
    // A text in the bar's green, as large as the text.
    void addLeftItemWithTitle(const std::string& title, std::weak_ptr<const void> target,
                              std::string actionName, ui::Control::Action action);
    // Styles 3 "refresh", 4 "safari", 5 "share", 6 "nav_phone_btn" (at the
    // picture's size), 7 "清空", 8 "不限", 9 "登出", 10 "提交", 11 "忘记密码";
    // any other style a button without picture or text and a zero frame,
    // which still carries the action.
    void addRightItemWithStyle(int style, std::weak_ptr<const void> target, std::string actionName,
                               ui::Control::Action action);
    void addRightItemWithImage(const ui::ImagePtr& image, std::weak_ptr<const void> target,
                               std::string actionName, ui::Control::Action action);
    void addRightItemWithTitle(const std::string& title, std::weak_ptr<const void> target,
                               std::string actionName, ui::Control::Action action);
    // Takes the side's box out of the bar; the fields keep their objects.
    void removeLeftItem();
    void removeRightItem();

    // The title, in black 19-point text fitted within 220 x 40, centred in
    // the bar; a new title replaces the earlier one.
    void setTitle(const std::string& title);
    // A number badge on the left button (the earlier badge goes); nothing
    // without a left button.
    void setMessageBox(int count);

    // ---- the fields ----
    const std::shared_ptr<ui::View>& leftView() const { return m_leftView; }
    const std::shared_ptr<ui::Button>& leftBtn() const { return m_leftBtn; }
    const std::shared_ptr<ui::View>& rightView() const { return m_rightView; }
    const std::shared_ptr<ui::Button>& rightBtn() const { return m_rightBtn; }
    // The title label on show, or nullptr before the first title.
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<MyNumberBox>& messageBox() const { return m_messageBox; }

    // The bar's green of text items (RGB 31, 208, 3).
    static ui::Color itemTitleColor();

private:
    enum class Side { Left, Right };
    // Steps 1-2 of every add: the side's old box out, a new one in.
    ui::View& replaceBox(Side side);
    // Steps 3-4: the new button, its action, into the box and centred.
    void placeButton(Side side, std::shared_ptr<ui::Button> button, std::weak_ptr<const void> target,
                     std::string actionName, ui::Control::Action action);
    std::shared_ptr<ui::Button> imageButton(const ui::ImagePtr& image, double sizeFactor) const;
    std::shared_ptr<ui::Button> textButton(const std::string& title) const;

    std::shared_ptr<ui::View> m_leftView;
    std::shared_ptr<ui::Button> m_leftBtn;
    std::shared_ptr<ui::View> m_rightView;
    std::shared_ptr<ui::Button> m_rightBtn;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<MyNumberBox> m_messageBox;
};

} // namespace lirvo
