#include "launcher/WidgetForms.h"

#include "search/MySliderView.h"
#include "search/MyStarView.h"
#include "shell/BadgeView.h"
#include "shell/CustomUITextField.h"
#include "shell/ToggleSwitch.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <algorithm>

namespace lirvo::launcher::widgetForms {

namespace {

struct Form {
    std::shared_ptr<ui::View> view;
    std::string text;
};

// The form a widget prints as, or "" when it is no such widget or shows nothing.
std::string formOf(ui::View& view) {
    if (auto* toggle = dynamic_cast<ToggleSwitch*>(&view))
        return toggle->isOn() ? "[on]" : "[off]";
    if (auto* badge = dynamic_cast<BadgeView*>(&view)) {
        const std::int32_t count = std::min(badge->badgeValue(), BadgeView::kMaxShownValue);
        return count >= 1 ? std::to_string(count) : "";
    }
    if (auto* slider = dynamic_cast<MySliderView*>(&view))
        return slider->result();
    if (auto* key = dynamic_cast<ui::Button*>(&view)) {
        // The done key reads "完成" whether it is drawn as a title or a picture.
        if (key->tag() == CustomUITextField::kDoneKeyTag && key->currentTitle().empty())
            return CustomUITextField::kDoneKeyTitle;
    }
    return "";
}

bool insideSlider(const ui::View& view) {
    for (const ui::View* v = view.superview(); v != nullptr; v = v->superview()) {
        if (dynamic_cast<const MySliderView*>(v) != nullptr)
            return true;
    }
    return false;
}

// The forms that show in a window: the widget is on the screen and nothing
// opaque covers its middle.
std::vector<ui::test::ShownText> formsIn(ui::Window& window) {
    std::vector<ui::test::ShownText> forms;
    for (const auto& view : ui::test::findViews<ui::View>(window)) {
        std::string text = formOf(*view);
        if (text.empty())
            continue;
        const ui::Rect shown = ui::test::visibleRectOnScreen(*view);
        if (shown.isEmpty() || ui::test::opaqueCoverAt(*view, shown.center()))
            continue;
        forms.push_back({view, std::move(text), shown});
    }
    return forms;
}

// The driver's reading order: top to bottom, a view whose top lies within
// the upper half of a line's first view joining that line, each line left to
// right; ties keep the order given.
void intoReadingOrder(std::vector<ui::test::ShownText>& texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return a.rect.minY() < b.rect.minY(); });
    for (std::size_t i = 0; i < texts.size();) {
        const double lineEnd = texts[i].rect.midY();
        std::size_t j = i + 1;
        while (j < texts.size() && texts[j].rect.minY() < lineEnd)
            ++j;
        std::stable_sort(texts.begin() + static_cast<std::ptrdiff_t>(i),
                         texts.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const auto& a, const auto& b) { return a.rect.minX() < b.rect.minX(); });
        i = j;
    }
}

} // namespace

std::vector<std::string> visibleTexts(ui::Window& window) {
    std::vector<ui::test::ShownText> texts = ui::test::shownTexts(window);
    std::vector<ui::test::ShownText> forms = formsIn(window);
    if (forms.empty())
        return ui::test::visibleTexts(window);
    std::erase_if(texts, [](const ui::test::ShownText& t) { return t.view && insideSlider(*t.view); });
    texts.insert(texts.end(), forms.begin(), forms.end());
    intoReadingOrder(texts);
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (auto& text : texts)
        out.push_back(std::move(text.text));
    return out;
}

bool tap(const std::string& form) {
    for (const auto& window : ui::test::windowsOnScreen()) {
        for (auto& shown : formsIn(*window)) {
            if (shown.text != form || !shown.view->isEffectivelyInteractive())
                continue;
            return ui::test::tap(*shown.view);
        }
        // A star class's caption takes no touch: the toggle above it does.
        for (const auto& stars : ui::test::findViews<MyStarView>(*window)) {
            if (!stars->isEffectivelyVisible())
                continue;
            const auto& labels = stars->dataArray();
            for (std::size_t i = 0; i < labels.size() && i < stars->buttonArray().size(); ++i) {
                if (labels[i] == form || labels[i].substr(0, labels[i].find(' ')) == form)
                    return ui::test::tap(*stars->buttonArray()[i]);
            }
        }
    }
    return false;
}

} // namespace lirvo::launcher::widgetForms
