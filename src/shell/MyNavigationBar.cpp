/*
 * Builds the custom top bar and keeps one item per side, one title and one badge. The add methods
 * make a button with imageButton or textButton and hand it to placeButton, which has replaceBox
 * put a fresh box on that side, connects the action and centres the button. The system version is
 * asked again at each placement and has to agree with the height chosen in the constructor. The
 * badge hangs on the left button, so setMessageBox has to come after the left item.
 */
#include "shell/MyNavigationBar.h"

#include "core/Text.h"
#include "shell/FittedLabel.h"
#include "shell/MyNumberBox.h"
#include "ui/ImageView.h"
#include "ui/SystemLook.h"
#include "ui/TextMetrics.h"

namespace lirvo {

namespace {

constexpr double kSevenBarHeight = 64; // points, the status bar included
constexpr double kOldBarHeight = 44;   // points
constexpr double kSevenItemTop = 10;   // points
// A button's centre in its box: the box's centre as measured in the bar,
// moved 2 points towards the title.
constexpr double kLeftButtonCenterX = 24;
// The box is 44 wide with its middle at 22, so the left button sits at 22 + 2 and the right one at
// 22 - 2.
constexpr double kRightButtonCenterX = 20;
// Counted from the top of the box, which itself starts 10 points down the bar: 10 + 32 = 42, level
// with the title's centre at 64 / 2 + 10. Before system 7 both are at 22.
constexpr double kSevenButtonCenterY = 32;
constexpr double kOldButtonCenterY = 22;
constexpr double kSevenTitleDrop = 10; // points below the bar's middle

// One predefined right button. A row fills either image or text; with image null the text is
// turned into a std::string, so a row must not leave both null.
struct RightStyle {
    int style;
    const char* image; // or
    const char* text;
};

const RightStyle kRightStyles[] = {
    {3, "refresh", nullptr},       {4, "safari", nullptr}, {5, "share", nullptr},
    {6, "nav_phone_btn", nullptr}, {7, nullptr, "清空"},   {8, nullptr, "不限"},
    {9, nullptr, "登出"},          {10, nullptr, "提交"},  {11, nullptr, "忘记密码"},
};

} // namespace

ui::Color MyNavigationBar::itemTitleColor() {
    return ui::Color::colorWithRGB255(31, 208, 3);
}

MyNavigationBar::MyNavigationBar()
    : ui::View(
          ui::Rect{0, 0, kBarWidth, ui::SystemLook::isSevenOrLater() ? kSevenBarHeight : kOldBarHeight}) {}

std::shared_ptr<MyNavigationBar> MyNavigationBar::init() {
    return std::make_shared<MyNavigationBar>();
}

std::shared_ptr<MyNavigationBar> MyNavigationBar::initWithBgColor(ui::Color color) {
    auto bar = std::make_shared<MyNavigationBar>();
    bar->setBackgroundColor(color);
    return bar;
}

std::shared_ptr<MyNavigationBar> MyNavigationBar::initWithBgImage(const std::string& imageName) {
    auto bar = std::make_shared<MyNavigationBar>();
    auto background = std::make_shared<ui::ImageView>(bar->bounds());
    background->setImage(ui::Image::imageNamed(imageName));
    // Added before any item or title, so those lie above the picture.
    bar->addSubview(background);
    bar->setBackgroundColor(ui::Color::clearColor());
    return bar;
}

std::shared_ptr<MyNavigationBar> MyNavigationBar::initWithBgImage() {
    return initWithBgImage(ui::SystemLook::isSevenOrLater() ? "nav_bar_7.png" : "nav_bar_bg");
}

// Takes out the side's old box, and with it the button inside, then adds an empty one. The right
// box starts at 320 - 44 = 276. The button field keeps the old button until placeButton sets it.
ui::View& MyNavigationBar::replaceBox(Side side) {
    std::shared_ptr<ui::View>& box = side == Side::Left ? m_leftView : m_rightView;
    if (box)
        box->removeFromSuperview();
    const double top = ui::SystemLook::isSevenOrLater() ? kSevenItemTop : 0;
    const double x = side == Side::Left ? 0 : bounds().size.width - kItemBoxSide;
    box = std::make_shared<ui::View>(ui::Rect{x, top, kItemBoxSide, kItemBoxSide});
    addSubview(box);
    return *box;
}

// Both sides get their buttons through here. The button must arrive with its size set, since only
// its centre is changed.
void MyNavigationBar::placeButton(Side side, std::shared_ptr<ui::Button> button,
                                  std::weak_ptr<const void> target, std::string actionName,
                                  ui::Control::Action action) {
    ui::View& box = replaceBox(side);
    button->addTarget(std::move(target), std::move(actionName), std::move(action),
                      ui::controlEvent::kTouchUpInside);
    box.addSubview(button);
    const double y = ui::SystemLook::isSevenOrLater() ? kSevenButtonCenterY : kOldButtonCenterY;
    button->setCenter({side == Side::Left ? kLeftButtonCenterX : kRightButtonCenterX, y});
    (side == Side::Left ? m_leftBtn : m_rightBtn) = std::move(button);
}

// The frame is the picture's size times the factor: a 60 x 40 picture at 0.5 gives 30 x 20. A null
// image skips the sizing, but the button still comes back and can carry an action.
std::shared_ptr<ui::Button> MyNavigationBar::imageButton(const ui::ImagePtr& image, double sizeFactor) const {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    if (image) {
        button->setImage(image, ui::controlState::kNormal);
        button->setFrame({0, 0, image->size().width * sizeFactor, image->size().height * sizeFactor});
    }
    return button;
}

// Label and measurement share one font, or the frame would not fit the text. The size is limited
// by the bar's bounds, 320 x 64 or 320 x 44, and not by the 44-point box.
std::shared_ptr<ui::Button> MyNavigationBar::textButton(const std::string& title) const {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const ui::Font font = ui::Font::systemFontOfSize(kItemFontSize);
    button->titleLabel().setFont(font);
    button->setTitle(title, ui::controlState::kNormal);
    button->setTitleColor(itemTitleColor(), ui::controlState::kNormal);
    const ui::Size size =
        ui::TextMetrics::sizeOfText(title, font, bounds().size, ui::LineBreakMode::WordWrap);
    button->setFrame({0, 0, size.width, size.height});
    return button;
}

void MyNavigationBar::addLeftItemWithStyle(int style, std::weak_ptr<const void> target,
                                           std::string actionName, ui::Control::Action action) {
    ui::ImagePtr image;
    if (style == kLeftMenu)
        image = ui::Image::imageNamed("nav_menu_btn");
    else if (style == kLeftBack)
        image = ui::Image::imageNamed("nav_back_btn");
    placeButton(Side::Left, imageButton(image, 1), std::move(target), std::move(actionName),
                std::move(action));
}

void MyNavigationBar::addLeftItemWithImage(const ui::ImagePtr& image, std::weak_ptr<const void> target,
                                           std::string actionName, ui::Control::Action action) {
    placeButton(Side::Left, imageButton(image, 0.5), std::move(target), std::move(actionName),
                std::move(action));
}

void MyNavigationBar::addLeftItemWithTitle(const std::string& title, std::weak_ptr<const void> target,
                                           std::string actionName, ui::Control::Action action) {
    placeButton(Side::Left, textButton(title), std::move(target), std::move(actionName), std::move(action));
}

void MyNavigationBar::addRightItemWithStyle(int style, std::weak_ptr<const void> target,
                                            std::string actionName, ui::Control::Action action) {
    std::shared_ptr<ui::Button> button;
    // The loop runs on after a match, so with two rows of one style the later would win; the
    // styles in the table are all different.
    for (const RightStyle& entry : kRightStyles) {
        if (entry.style != style)
            continue;
        button = entry.image ? imageButton(ui::Image::imageNamed(entry.image), 1) : textButton(entry.text);
    }
    // A style missing from the table still needs a button, since placeButton uses the pointer
    // unchecked.
    if (!button)
        button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    placeButton(Side::Right, std::move(button), std::move(target), std::move(actionName), std::move(action));
}

void MyNavigationBar::addRightItemWithImage(const ui::ImagePtr& image, std::weak_ptr<const void> target,
                                            std::string actionName, ui::Control::Action action) {
    placeButton(Side::Right, imageButton(image, 0.5), std::move(target), std::move(actionName),
                std::move(action));
}

void MyNavigationBar::addRightItemWithTitle(const std::string& title, std::weak_ptr<const void> target,
                                            std::string actionName, ui::Control::Action action) {
    placeButton(Side::Right, textButton(title), std::move(target), std::move(actionName), std::move(action));
}

void MyNavigationBar::removeLeftItem() {
    if (m_leftView)
        m_leftView->removeFromSuperview();
}

void MyNavigationBar::removeRightItem() {
    if (m_rightView)
        m_rightView->removeFromSuperview();
}

void MyNavigationBar::setTitle(const std::string& title) {
    // One title at a time: a second label would show both texts over each other.
    if (m_titleLabel)
        m_titleLabel->removeFromSuperview();
    m_titleLabel =
        fittedLabel::initWithText(title, ui::Font::systemFontOfSize(kTitleFontSize), ui::Color::blackColor(),
                                  {0, 0}, {kTitleMaxWidth, kTitleMaxHeight});
    const ui::Size size = bounds().size;
    // The origin of 0, 0 given above is only provisional; the centre places the label, at 160, 42
    // from system 7 and at 160, 22 before.
    m_titleLabel->setCenter(
        {size.width / 2, size.height / 2 + (ui::SystemLook::isSevenOrLater() ? kSevenTitleDrop : 0)});
    addSubview(m_titleLabel);
}

void MyNavigationBar::setMessageBox(int count) {
    if (!m_leftBtn)
        return;
    // A new badge replaces the earlier one rather than piling up beneath it.
    if (m_messageBox)
        m_messageBox->removeFromSuperview();
    m_messageBox = std::make_shared<MyNumberBox>();
    m_messageBox->setText(core::text::formatD(count));
    // The badge is a child of the button and not of the bar. A later left item brings a new button
    // without it, so the badge has to be set again.
    m_leftBtn->addSubview(m_messageBox);
}

} // namespace lirvo
