#include "search/JiuDianPinPaiViewController.h"

#include "search/SiftSummary.h"
#include "service/SiftService.h"
#include "shell/AppNavigationController.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "storage/CityObject.h"
#include "storage/SiftObject.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <any>
#include <cmath>

namespace lirvo {

namespace {

bool fromSeven() {
    return ui::Device::currentDevice().systemVersionNumber() >= 7.0;
}

ui::ImagePtr stretchedFromCentre(const char* name) {
    ui::ImagePtr image = ui::Image::imageNamed(name);
    if (!image)
        return image;
    return image->stretchableImageWithLeftCapWidth(std::floor(image->size().width / 2),
                                                   std::floor(image->size().height / 2));
}

// Marks sized to the list: new rows unmarked, the marks of existing rows kept.
void sizeMarks(std::optional<SiftObject::SelectionMarks>& marks, std::size_t rows) {
    if (!marks)
        marks.emplace();
    marks->resize(rows, 0);
}

} // namespace

std::shared_ptr<JiuDianPinPaiViewController> JiuDianPinPaiViewController::create() {
    return std::make_shared<JiuDianPinPaiViewController>();
}

void JiuDianPinPaiViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        screen->setKeyArray(values.value("keyArray"));
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak =
                    std::any_cast<std::weak_ptr<JiuDianPinPaiViewControllerDelegate>>(&entry->object))
                screen->setDelegate(*weak);
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

JiuDianPinPaiViewController::JiuDianPinPaiViewController()
    : m_SO(SiftObject::sharedSiftObject())
    , m_CO(CityObject::sharedCityObject()) {}

JiuDianPinPaiViewController::~JiuDianPinPaiViewController() {
    if (m_siftService)
        m_siftService->setDelegate({});
    if (m_table_view) {
        m_table_view->setDelegate({});
        m_table_view->setDataSource({});
    }
}

std::shared_ptr<JiuDianPinPaiViewController> JiuDianPinPaiViewController::self() {
    return std::static_pointer_cast<JiuDianPinPaiViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void JiuDianPinPaiViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<JiuDianPinPaiViewController> weak = me;
    const bool seven = fromSeven();
    const double top = seven ? 64 : 44;
    const double h = view()->frame().height();
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_siftService = std::make_shared<SiftService>();
    m_siftService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_responseInt = 0;
    if (m_keyArray.size() >= 1)
        requestBrands(0);

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                                          [weak](ui::Control&, const ui::Event*) {
                                              if (auto alive = weak.lock())
                                                  alive->back();
                                          });
    m_navigationBar->addRightItemWithStyle(8, weak, "navigationAction",
                                           [weak](ui::Control&, const ui::Event*) {
                                               if (auto alive = weak.lock())
                                                   alive->navigationAction();
                                           });
    view()->addSubview(m_navigationBar);

    createLeftView(top);

    m_table_view = std::make_shared<ui::TableView>(ui::Rect{116, top, 204, h - 144 - (seven ? 20 : 0)});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view);

    m_sureButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_sureButton->setFrame({10, h - 70, 300, 48});
    m_sureButton->setBackgroundColor(ui::Color::clearColor());
    m_sureButton->setBackgroundImage(ui::Image::imageNamed("submit_button_20x469.png"),
                                     ui::controlState::kNormal);
    m_sureButton->addTarget(
        weak, "sure",
        [weak](ui::Control&, const ui::Event*) {
            if (auto alive = weak.lock())
                alive->sure();
        },
        ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_sureButton);
}

void JiuDianPinPaiViewController::createLeftView(double top) {
    std::weak_ptr<JiuDianPinPaiViewController> weak = self();
    m_leftView0 = std::make_shared<ui::View>(ui::Rect{0, top, 116, 132});
    m_leftView0->setBackgroundColor(ui::Color::clearColor());
    const ui::ImagePtr normal = stretchedFromCentre("table_left_buuton_normal.png");
    const ui::ImagePtr high = stretchedFromCentre("table_left_buuton_high.png");
    for (std::size_t i = 0; i < m_keyArray.size(); ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({0, 44.0 * static_cast<double>(i), 116, 44});
        button->setTag(kFirstCategoryTag + static_cast<int>(i));
        button->titleLabel().setFont(ui::Font::systemFontOfSize(15));
        button->setTitle(siftSummary::textOf(m_keyArray.at(i)["name"]), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kSelected);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        button->setBackgroundImage(normal, ui::controlState::kNormal);
        button->setBackgroundImage(high, ui::controlState::kSelected);
        button->addTarget(
            weak, "leftButtonSEL:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->leftButtonSEL(static_cast<ui::Button&>(sender));
            },
            ui::controlEvent::kTouchUpInside);
        button->setSelected(true);
        m_leftView0->addSubview(button);
    }
    view()->addSubview(m_leftView0);
}

std::shared_ptr<ui::Button> JiuDianPinPaiViewController::categoryButton(std::size_t index) const {
    if (!m_leftView0)
        return nullptr;
    return std::dynamic_pointer_cast<ui::Button>(
        m_leftView0->viewWithTag(kFirstCategoryTag + static_cast<int>(index)));
}

void JiuDianPinPaiViewController::leave() {
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
        stack->popViewController();
    else if (ui::NavigationController* plain = navigationController())
        plain->popViewControllerAnimated(true);
}

// ===================================================================
// Requests

void JiuDianPinPaiViewController::requestBrands(std::size_t category) {
    core::Value dic = core::Value::dictionary();
    dic.set("ecityid", m_CO->cityId());
    dic.set("type", m_keyArray.at(category)["key"]);
    m_siftService->getLiansuoByCity(dic);
}

void JiuDianPinPaiViewController::serviceFinished(int handle) {
    if (handle != ServiceBase::kSiftServiceHandle || !m_siftService ||
        m_siftService->siftServiceState() != SiftService::kGetLiansuoByCity)
        return;
    // A refused reply is an empty list of that category.
    core::Value reply = m_siftService->getLiansuoByCityArray();
    if (!reply.isArray())
        reply = core::Value::array();
    if (m_responseInt == 0) {
        m_tableArray0 = reply;
        sizeMarks(m_SO->selectArray0(), reply.size());
        if (m_keyArray.size() >= 2) {
            m_responseInt = 1;
            requestBrands(1);
        } else {
            chooseCategory(m_SO->JiuDianPinPai());
        }
        return;
    }
    m_tableArray1 = reply;
    sizeMarks(m_SO->selectArray1(), reply.size());
    chooseCategory(m_SO->JiuDianPinPai());
}

void JiuDianPinPaiViewController::serviceFailed(int /*handle*/, const std::optional<core::Error>& /*error*/) {
}

// ===================================================================
// Categories and rows

void JiuDianPinPaiViewController::chooseCategory(std::int32_t index) {
    // A category kept from another city's list that is no longer there.
    if (index < 0 || static_cast<std::size_t>(index) >= m_keyArray.size())
        index = 0;
    if (auto button = categoryButton(static_cast<std::size_t>(index)))
        leftButtonSEL(*button);
    else
        m_SO->setJiuDianPinPai(index);
}

void JiuDianPinPaiViewController::leftButtonSEL(ui::Button& button) {
    const std::int32_t chosen = button.tag() - kFirstCategoryTag;
    m_SO->setJiuDianPinPai(chosen);
    for (std::size_t i = 0; i < 2; ++i)
        if (auto other = categoryButton(i))
            other->setSelected(false);
    button.setSelected(true);
    if ((chosen == 0 && !m_tableArray0.isNull()) || (chosen == 1 && !m_tableArray1.isNull()))
        m_table_view->reloadData();
}

const core::Value& JiuDianPinPaiViewController::shownList() const {
    static const core::Value none;
    switch (m_SO->JiuDianPinPai()) {
    case 0:
        return m_tableArray0;
    case 1:
        return m_tableArray1;
    default:
        return none;
    }
}

std::optional<SiftObject::SelectionMarks>* JiuDianPinPaiViewController::shownMarks() {
    switch (m_SO->JiuDianPinPai()) {
    case 0:
        return &m_SO->selectArray0();
    case 1:
        return &m_SO->selectArray1();
    default:
        return nullptr;
    }
}

int JiuDianPinPaiViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(shownList().size());
}

std::shared_ptr<ui::TableViewCell>
JiuDianPinPaiViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Identifier");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto* marks = shownMarks();
    const bool chosen = marks && *marks && row < (*marks)->size() && (**marks)[row] != 0;

    auto label = std::make_shared<ui::Label>(ui::Rect{20, 0, 200, 44});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setTag(kLabelTag);
    label->setText(siftSummary::shortened(siftSummary::textOf(shownList().at(row)["name"])));
    if (chosen) {
        label->setTextColor(m_SO->JiuDianPinPai() == 0 ? ui::Color::colorWithRGB255(31, 208, 3)
                                                       : ui::Color::colorWithRGB255(31, 31, 31));
        label->setAlpha(1.0);
    } else {
        label->setTextColor(ui::Color::blackColor());
        label->setAlpha(0.8);
    }
    cell->contentView().addSubview(label);

    auto check = std::make_shared<ui::ImageView>(ui::Rect{150, 9, 31, 22});
    check->setImage(ui::Image::imageNamed("chark_31_22.png"));
    check->setTag(kCheckTag);
    check->setHidden(!chosen);
    cell->contentView().addSubview(check);
    return cell;
}

void JiuDianPinPaiViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto* marks = shownMarks();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (marks && *marks && row < (*marks)->size()) {
        auto& flags = **marks;
        if (row >= 1) {
            flags[row] = flags[row] != 0 ? 0 : 1;
            flags[0] = 0;
        } else if (flags[0] != 0) {
            flags[0] = 0;
        } else {
            flags.assign(flags.size(), 0);
            flags[0] = 1;
        }
    }
    m_table_view->reloadData();
}

// ===================================================================
// Endings

void JiuDianPinPaiViewController::sure() {
    core::Value groups = core::Value::array();
    const struct {
        const core::Value& list;
        const std::optional<SiftObject::SelectionMarks>& marks;
        std::size_t category;
    } categories[] = {{m_tableArray0, m_SO->selectArray0(), 0}, {m_tableArray1, m_SO->selectArray1(), 1}};
    for (const auto& category : categories) {
        if (category.list.empty() || !category.marks)
            continue;
        core::Value body = core::Value::array();
        for (std::size_t row = 0; row < category.list.size() && row < category.marks->size(); ++row)
            if ((*category.marks)[row] != 0)
                body.append(category.list.at(row));
        if (body.empty())
            continue;
        groups.append(
            core::Value::dictionary({{"key", m_keyArray.at(category.category)["key"]}, {"body", body}}));
    }
    if (auto delegate = m_delegate.lock())
        delegate->selsectSureJ(groups);
    leave();
}

void JiuDianPinPaiViewController::navigationAction() {
    m_SO->setArrayJiuDianPinPai(core::Value::array());
    m_SO->setStringJiuDianPinPai("");
    m_SO->setJiuDianPinPai(0);
    for (auto* marks : {&m_SO->selectArray0(), &m_SO->selectArray1()})
        if (*marks)
            (*marks)->assign((*marks)->size(), 0);
    chooseCategory(0);
    m_table_view->reloadData();
    if (auto delegate = m_delegate.lock())
        delegate->selsectSureJ(core::Value::array());
    leave();
}

void JiuDianPinPaiViewController::back() {
    leave();
}

} // namespace lirvo
