/*
 * Shows one photo with nine category buttons and reports the outcome to a weakly held delegate.
 * The current choice lives in the selected state of the buttons, not in m_title, which merely sets
 * the initial one. btnAction keeps the selection to a single button, and SureAction finds the
 * buttons again by tag and passes on the label of the selected one. Confirming and deleting call
 * the delegate first and then pop the page. Labels, codes and button tags share one index from 0
 * to 8.
 */
#include "review/PhotoTitleViewController.h"

#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"

namespace lirvo {

namespace {

// Runs parallel to labels(): entry i is the code of label i, so "酒店外观" gives "183" and "酒店其他"
// gives "275". Adding or reordering a label needs the same change here.
constexpr const char* kCodes[] = {"183", "187", "221", "223", "225", "238", "181", "190", "275"};

} // namespace

const std::array<const char*, 9>& PhotoTitleViewController::labels() {
    static const std::array<const char*, 9> kLabels = {"酒店外观", "酒店大堂",   "客房全景",
                                                       "舒服的床", "卫生间全景", "附近街景",
                                                       "附近美食", "早餐美食",   "酒店其他"};
    return kLabels;
}

std::string PhotoTitleViewController::codeOf(const std::string& label) {
    for (std::size_t i = 0; i < labels().size(); ++i) {
        // Compares the text, not the pointers, and needs an exact match. PhotoRecord's title for a
        // photo without a category matches none and ends up as "0".
        if (label == labels()[i])
            return kCodes[i];
    }
    return "0";
}

std::shared_ptr<PhotoTitleViewController> PhotoTitleViewController::create() {
    return std::make_shared<PhotoTitleViewController>();
}

void PhotoTitleViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        // Only the index and the title are taken from the values; picture and delegate have their
        // own setters. The picture must be set before viewDidLoad, the one place that lays it out.
        auto screen = create();
        screen->setIndex_(values.value("index_").intValue());
        if (values.value("title_").isString())
            screen->setTitle_(values.value("title_").stringValue());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

void PhotoTitleViewController::viewDidLoad() {
    buildPage("照片类别", true);
    view()->setBackgroundColor(ui::Color::whiteColor());
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(weak_from_this(), "handelPan2:", [](ui::GestureRecognizer&) {});
    view()->addGestureRecognizer(pan);

    const double add = ui::SystemLook::statusBarInset();
    const double viewHeight = view()->frame().size.height;
    // The width check also prevents a division by zero. A 640 x 480 picture is scaled to 320 x
    // 240.
    if (m_image && m_image->size().width > 0) {
        const double height = 320 * m_image->size().height / m_image->size().width;
        auto photo = std::make_shared<ui::ImageView>(m_image);
        photo->setFrame({0, add + 44, 320, height});
        // Moves the picture to the middle of the page, so of the frame set above only the size
        // remains.
        photo->setCenter(view()->center());
        view()->addSubview(photo);
    }
    navigationBar()->addRightItemWithImage(ui::Image::imageNamed("lajitong.png"), weak_from_this(), "delete",
                                           actionOf(&PhotoTitleViewController::deletePhoto));
    // A tall picture can reach up under the bar, which must stay visible and tappable.
    view()->bringSubviewToFront(navigationBar().get());

    auto panel = std::make_shared<ui::View>();
    panel->setFrame({0, viewHeight - kPanelHeight, 320, kPanelHeight});
    panel->setBackgroundColor(ui::Color::blackColor());
    panel->setAlpha(0.7);
    // The buttons below are added to the page and not to this panel, because its alpha of 0.7
    // would make its subviews translucent too.
    view()->addSubview(panel);

    for (std::size_t i = 0; i < labels().size(); ++i) {
        const int column = static_cast<int>(i % 3);
        const int row = static_cast<int>(i / 3);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // Columns are 87 wide with gaps of 17, hence the step of 104. Index 5 is column 2, row 1:
        // x = 225, ending at 312, and one step of 49 below the first row.
        button->setFrame({17.0 + 104 * column, (viewHeight - kPanelHeight) + 17 + add + 49 * row, 87, 32});
        button->setTitle(std::string(labels()[i]), ui::controlState::kNormal);
        button->titleLabel().setFont(ui::Font::systemFontOfSize(12));
        for (std::uint32_t state :
             {ui::controlState::kNormal, ui::controlState::kHighlighted, ui::controlState::kSelected})
            button->setTitleColor(ui::Color::whiteColor(), state);
        button->setBackgroundImage(ui::Image::imageNamed("PhotoTitleBtn.png"), ui::controlState::kNormal);
        button->setBackgroundImage(ui::Image::imageNamed("PhotoTitleBtn.png"),
                                   ui::controlState::kHighlighted);
        button->setBackgroundImage(ui::Image::imageNamed("PhotoTitleBtnLight.png"),
                                   ui::controlState::kSelected);
        // Tags 1000 to 1008 are how btnAction and SureAction find the buttons again; kSureTag lies
        // outside that range.
        button->setTag(kButtonTagBase + static_cast<int>(i));
        button->addTarget(weak_from_this(),
                          "btnAction:", senderActionOf(&PhotoTitleViewController::btnAction),
                          ui::controlEvent::kTouchUpInside);
        // Preselects the category the photo already has; a title that is not among the labels
        // leaves all buttons unselected.
        button->setSelected(m_title == labels()[i]);
        view()->addSubview(button);
    }

    auto sure = ui::Button::buttonWithType(ui::ButtonType::Custom);
    sure->setFrame({10, viewHeight - 54, 300, 44});
    sure->setImage(ui::Image::imageNamed("photoTitleSure.png"), ui::controlState::kNormal);
    sure->setImage(ui::Image::imageNamed("photoTitleSure.png"), ui::controlState::kHighlighted);
    sure->setTag(kSureTag);
    sure->addTarget(weak_from_this(), "SureAction:", actionOf(&PhotoTitleViewController::SureAction),
                    ui::controlEvent::kTouchUpInside);
    view()->addSubview(sure);
}

void PhotoTitleViewController::btnAction(ui::Control& sender) {
    // All nine are cleared first and the sender is set afterwards; in the reverse order the loop
    // would clear the sender as well.
    for (int i = 0; i < static_cast<int>(labels().size()); ++i) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(kButtonTagBase + i)))
            button->setSelected(false);
    }
    sender.setSelected(true);
}

void PhotoTitleViewController::SureAction() {
    // The strong pointer keeps the delegate alive through the calls below.
    auto delegate = m_delegate.lock();
    bool told = false;
    for (int i = 0; i < static_cast<int>(labels().size()); ++i) {
        auto button = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(kButtonTagBase + i));
        // Both a selected button and a living delegate are needed. Otherwise told stays false, the
        // alert is shown and the page remains open.
        if (button && button->isSelected() && delegate) {
            delegate->sure(labels()[static_cast<std::size_t>(i)], m_index);
            told = true;
        }
    }
    if (told) {
        popSelf();
        return;
    }
    ui::AlertView::create(std::string("提示"), "请选择照片类别", {}, std::string("确定"))->show();
}

void PhotoTitleViewController::deletePhoto() {
    // The delegate hears of the deletion before the page is popped; if it is already gone, the
    // page just closes.
    if (auto delegate = m_delegate.lock())
        delegate->delegate(m_index);
    popSelf();
}

// Leaves without telling the delegate, so a category tapped but not confirmed is dropped.
void PhotoTitleViewController::back() {
    popSelf();
}

} // namespace lirvo
