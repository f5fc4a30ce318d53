#include "launcher/BackControl.h"

#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace lirvo::launcher {

namespace {

// How surely a control is the way back: a back button first, then a close or
// cancel button. Lower is surer.
enum class Rank : int { kBack = 0, kCloseOrCancel = 1, kNone = 2 };

bool isMenu(const ui::Control& control, const std::vector<std::string>& actions) {
    if (std::any_of(actions.begin(), actions.end(), [](const std::string& action) {
            return action.find("menu") != std::string::npos || action.find("Menu") != std::string::npos;
        }))
        return true;
    const auto* button = dynamic_cast<const ui::Button*>(&control);
    const ui::ImagePtr image = button ? button->imageForState(ui::controlState::kNormal) : nullptr;
    return image && image->name().find("menu") != std::string::npos;
}

Rank rankOf(const ui::Control& control) {
    // By what the action's name says first: "back", "backButtonClicked:", "navLeftItemClicked:",
    // "leftNavBtnClicked:"; never a view's action that happens to start alike ("backViewWenHaoAction",
    // "loadHelpPopView:", the brand list's category button "leftButtonSEL:").
    static const std::regex back(
        "^(go|touch)?([Bb]ack|[Rr]eturn|[Pp]op)((Button|Btn|Item|Clicked|Click|Pressed|"
        "Action)\\w*)?:?$|^(nav)?[Ll]eft(Nav)?(Item|Btn|Button)(Clicked|Click|Pressed|Action)?:?$");
    static const std::regex closing(
        "^(onClick)?([Cc]lose|[Cc]ancel|[Dd]ismiss)((Button|Btn|Click|Clicked|Pressed|"
        "ViewController|MaskView|MaskHelpView|Action)\\w*)?:?$");
    const auto actions = control.actionsForControlEvent(ui::controlEvent::kTouchUpInside);
    if (actions.empty() || isMenu(control, actions))
        return Rank::kNone;
    const auto* button = dynamic_cast<const ui::Button*>(&control);
    const ui::ImagePtr image = button ? button->imageForState(ui::controlState::kNormal) : nullptr;
    if ((image && image->name().find("back_btn") != std::string::npos) ||
        std::any_of(actions.begin(), actions.end(),
                    [](const std::string& action) { return std::regex_search(action, back); }))
        return Rank::kBack;
    if (std::any_of(actions.begin(), actions.end(),
                    [](const std::string& action) { return std::regex_search(action, closing); }))
        return Rank::kCloseOrCancel;
    return Rank::kNone;
}

bool reachable(const ui::View& view) {
    return !ui::test::visibleRectOnScreen(view).isEmpty() &&
           ui::test::whyUnreachable(view, ui::test::aimPoint(view), true).empty();
}

} // namespace

std::shared_ptr<ui::View> backControl() {
    if (!ui::test::alertInTheWay().empty())
        return nullptr;
    std::shared_ptr<ui::View> best;
    Rank bestRank = Rank::kNone;
    // Front to back: the front-most window first, in it the last view drawn first.
    const std::vector<std::shared_ptr<ui::Window>> windows = ui::test::windowsOnScreen();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        const auto controls = ui::test::findViews<ui::Control>(**window);
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            const ui::Control& control = **it;
            if (!control.isEnabled() || !control.isEffectivelyVisible())
                continue;
            const Rank rank = rankOf(control);
            if (rank < bestRank && reachable(control)) {
                best = *it;
                bestRank = rank;
            }
        }
    }
    if (bestRank <= Rank::kCloseOrCancel)
        return best;
    // A caption a finger reaches (its button takes the touch): 返回 before 取消 and 关闭.
    for (const char* text : {"返回", "取消", "关闭"}) {
        const auto views = ui::test::findVisibleViewsWithText(text);
        for (auto it = views.rbegin(); it != views.rend(); ++it) {
            if (reachable(**it))
                return *it;
        }
    }
    return nullptr;
}

bool backControlShows() {
    return backControl() != nullptr;
}

} // namespace lirvo::launcher
