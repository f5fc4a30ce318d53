/*
 * Lays out two pages in one panel, switches between them by their alpha, and reports the visible
 * page's choice to the delegate. The tab buttons' selected flags are the record of which page is
 * showing: showPage sets them and doneButtonClick reads them. An owner presets the pop-up with
 * setType and then setResultArray, since the type decides which page takes the list. The two
 * static functions turn a reported choice into display text and into values to send, without
 * touching an instance.
 */
#include "search/PriceViewController.h"

#include "core/Text.h"
#include "search/MyPriceBottomView.h"
#include "search/MyRangeSlider.h"
#include "search/MyStarView.h"

#include <algorithm>

namespace lirvo {

namespace {

// Makes a new array on each call, so a page that edits its list in place cannot alter a shared
// default.
core::Value fullRange() {
    return core::Value::array({core::Value("￥0"), core::Value(PriceViewController::kAnyLabel)});
}

// A label without its first character (the currency sign "￥").
std::string withoutSign(const std::string& label) {
    // Counts in UTF-16 units because "￥" is one unit but several UTF-8 bytes: "￥150" has length 4
    // and leaves "150". The zero check keeps length - 1 from wrapping around.
    const std::size_t length = core::text::utf16Length(label);
    return length == 0 ? std::string() : core::text::utf16Substring(label, 1, length - 1);
}

} // namespace

const std::vector<std::string>& PriceViewController::priceLabels() {
    static const std::vector<std::string> labels{"￥0", "￥150", "￥300", "￥500", kAnyLabel};
    return labels;
}

// The order carries meaning: getResultValue derives the class number from a label's position, so a
// label moved or inserted here changes the values sent.
const std::vector<std::string>& PriceViewController::starLabels() {
    static const std::vector<std::string> labels{"经济型 二星及以下", "舒适型 三星", "高档型 四星",
                                                 "豪华型 五星", kAnyLabel};
    return labels;
}

std::shared_ptr<PriceViewController> PriceViewController::create(const ui::Rect& frame) {
    auto popup = std::make_shared<PriceViewController>(frame);
    popup->wireActions();
    return popup;
}

PriceViewController::PriceViewController(const ui::Rect& frame)
    : ui::View(frame) {
    const double w = frame.width();
    setUserInteractionEnabled(true);
    m_container = std::make_shared<ui::View>(ui::Rect{0, 0, w, kHeight});
    m_container->setBackgroundColor(ui::Color::whiteColor());
    m_container->setUserInteractionEnabled(true);
    addSubview(m_container);

    // Adds the button to m_container, which must therefore exist before the first call. The tabs
    // touch: 29 + 129.5 = 158.5, the second one's x.
    auto tab = [&](const char* title, double x, const char* normal, const char* selected) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({x, 10, 129.5, 34});
        button->setBackgroundImage(ui::Image::imageNamed(normal), ui::controlState::kNormal);
        button->setBackgroundImage(ui::Image::imageNamed(selected), ui::controlState::kHighlighted);
        button->setBackgroundImage(ui::Image::imageNamed(selected), ui::controlState::kSelected);
        button->setTitle(title, ui::controlState::kNormal);
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kSelected);
        button->titleLabel().setFont(ui::Font::systemFontOfSize(12));
        m_container->addSubview(button);
        return button;
    };
    m_priceButton = tab("价格", 29, "price_title_normal", "price_title_selected");
    m_priceButton->setSelected(true);
    m_starButton = tab("星级", 158.5, "star_title_normal", "star_title_selected");

    m_panel = std::make_shared<ui::ImageView>(ui::Rect{0, 54, w, 108});
    m_panel->setImage(ui::Image::imageNamed("price_controller_container_bg"));
    m_panel->setUserInteractionEnabled(true);
    m_container->addSubview(m_panel);

    m_rangeSlider = std::make_shared<MyRangeSlider>(ui::Rect{0, 26, 320, 100}, priceLabels());
    m_rangeSlider->setResultArray(fullRange());
    m_panel->addSubview(m_rangeSlider);

    m_starView = std::make_shared<MyStarView>(ui::Rect{20, 18, 280, 80}, starLabels());
    // Starts hidden to match the price tab selected above; both pages lie in the same panel.
    m_starView->setAlpha(0);
    m_starView->setResultArray(core::Value::array({core::Value(kAnyLabel)}));
    m_panel->addSubview(m_starView);

    m_bottomView = std::make_shared<MyPriceBottomView>(ui::Rect{0, 162, w, 54});
    m_container->addSubview(m_bottomView);
}

// Runs after construction because weak_from_this is empty until a shared pointer owns the pop-up.
// The handlers capture it weakly, as a strong capture would form a cycle through the buttons it
// owns; lock keeps it alive during the call.
void PriceViewController::wireActions() {
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    auto wire = [&](ui::Button& button, const char* name, void (PriceViewController::*method)()) {
        button.addTarget(
            weak, name,
            [weak, method](ui::Control&, const ui::Event*) {
                if (auto alive = weak.lock())
                    (static_cast<PriceViewController&>(*alive).*method)();
            },
            ui::controlEvent::kTouchUpInside);
    };
    wire(*m_priceButton, "priceButtonClicked:", &PriceViewController::priceButtonClicked);
    wire(*m_starButton, "starButtonClicked:", &PriceViewController::starButtonClicked);
    wire(*m_bottomView->cancelButton(), "cancelButtonClick:", &PriceViewController::cancelButtonClick);
    wire(*m_bottomView->doneButton(), "doneButtonClick:", &PriceViewController::doneButtonClick);
}

void PriceViewController::showPage(bool stars) {
    m_priceButton->setSelected(!stars);
    m_starButton->setSelected(stars);
    m_rangeSlider->setAlpha(stars ? 0 : 1);
    m_starView->setAlpha(stars ? 1 : 0);
}

void PriceViewController::setType(std::int32_t type) {
    m_type = type;
    showPage(type == 2);
}

// Goes by m_type, not by the visible tab, so setType has to come first. With a type other than 1
// or 2 the slider gets the full range, while m_resultArray still holds the caller's list.
void PriceViewController::setResultArray(core::Value labels) {
    m_resultArray = labels;
    if (m_type == 2)
        m_starView->setResultArray(std::move(labels));
    else if (m_type == 1)
        m_rangeSlider->setResultArray(std::move(labels));
    else
        m_rangeSlider->setResultArray(fullRange());
}

void PriceViewController::priceButtonClicked() {
    showPage(false);
}

void PriceViewController::starButtonClicked() {
    showPage(true);
}

void PriceViewController::cancelButtonClick() {
    if (auto delegate = m_delegate.lock())
        delegate->cancelHandler();
}

// The type reported follows the selected tab, not m_type, which tab touches leave unchanged: a
// pop-up opened with type 1 reports 2 once the star tab is chosen. The hidden page's choice is not
// sent.
void PriceViewController::doneButtonClick() {
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (m_priceButton->isSelected())
        delegate->controller(*this, 1, m_rangeSlider->resultArray());
    else
        delegate->controller(*this, 2, m_starView->resultArray());
}

std::string PriceViewController::getTitleValue(std::int32_t type, const core::Value& result) {
    if (result.empty())
        return {};
    // A price result needs both labels, lower then upper. "￥150" and "￥300" give "￥150-300";
    // "￥500" and "不限" give "￥500及以上"; "￥0" and "不限" give "不限".
    if (type == 1) {
        const std::string lower = result.at(0).stringValue();
        const std::string upper = result.at(1).stringValue();
        if (upper != kAnyLabel)
            return lower + "-" + withoutSign(upper);
        if (lower != "￥0")
            return "￥" + withoutSign(lower) + "及以上";
        return kAnyLabel;
    }
    std::string title;
    const std::size_t n = result.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string label = result.at(i).stringValue();
        if (label == kAnyLabel)
            return kAnyLabel;
        // Cuts at the space, then keeps two UTF-16 units: "舒适型 三星" becomes "舒适". A label without a
        // space is used whole, as find then returns npos. "不限" anywhere in the list replaces the
        // title built so far.
        title += core::text::utf16Substring(label.substr(0, label.find(' ')), 0, 2);
        if (i + 1 < n)
            title += "/";
    }
    return title;
}

// A price pair of "￥150" and "不限" gives "150" and "5000"; fewer than two labels give an empty
// array.
core::Value PriceViewController::getResultValue(std::int32_t type, const core::Value& result) {
    core::Value values = core::Value::array();
    if (type == 1) {
        if (result.size() < 2)
            return values;
        const std::string lower = result.at(0).stringValue();
        const std::string upper = result.at(1).stringValue();
        values.append(core::Value(lower == "￥0" ? std::string("0") : withoutSign(lower)));
        values.append(core::Value(upper == kAnyLabel ? std::string("5000") : withoutSign(upper)));
        return values;
    }
    const auto& labels = starLabels();
    for (const core::Value& item : result.items()) {
        const std::string label = item.stringValue();
        // Handled before the lookup because "不限" is also in starLabels, where its position 4 would
        // give "6".
        if (label == kAnyLabel) {
            values.append(core::Value("0"));
            continue;
        }
        const auto found = std::find(labels.begin(), labels.end(), label);
        // Position 0 stands for class 2, so "高档型 四星" at 2 gives "4". A label not in the list is
        // dropped, which can leave fewer values than labels.
        if (found != labels.end())
            values.append(core::Value(std::to_string(found - labels.begin() + 2)));
    }
    return values;
}

} // namespace lirvo
