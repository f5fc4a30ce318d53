#include "user/AddPeopleViewController.h"

#include "core/Text.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/ServiceBase.h"
#include "shell/AppNavigationController.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

namespace lirvo {

namespace {

constexpr double kRowWidth = 300; // points

std::string textOf(const core::Value& value) {
    if (value.isNull())
        return {};
    return value.isString() ? value.stringValue() : value.description();
}

void checkAlert(const char* message) {
    ui::AlertView::create(std::string("提示"), message, {}, std::string("确定"))->show();
}

} // namespace

std::shared_ptr<AddPeopleViewController> AddPeopleViewController::create() {
    return std::make_shared<AddPeopleViewController>();
}

void AddPeopleViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

AddPeopleViewController::AddPeopleViewController() = default;

AddPeopleViewController::~AddPeopleViewController() {
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
    if (m_table_view) {
        m_table_view->setDataSource({});
        m_table_view->setDelegate({});
    }
}

std::shared_ptr<AddPeopleViewController> AddPeopleViewController::self() {
    return std::static_pointer_cast<AddPeopleViewController>(shared_from_this());
}

void AddPeopleViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::shared_ptr<AddPeopleViewController> me = self();
    std::weak_ptr<AddPeopleViewController> weak = me;
    auto action = [weak](void (AddPeopleViewController::*method)()) {
        return [weak, method](ui::Control&, const ui::Event*) {
            if (auto alive = weak.lock())
                ((*alive).*method)();
        };
    };
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(
        std::weak_ptr<ServiceDelegate>(std::static_pointer_cast<ServiceDelegate>(me)));

    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle("新增入住人");
    m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                                          action(&AddPeopleViewController::back));
    m_navigationBar->addRightItemWithTitle("新增", weak, "submit", action(&AddPeopleViewController::submit));
    view()->addSubview(m_navigationBar);

    const double y = ui::Device::currentDevice().systemVersionNumber() >= 7.0 ? 78 : 58;
    m_table_view = std::make_shared<ui::TableView>(ui::Rect{10, y, kRowWidth, 88});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_table_view->setScrollEnabled(false);
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));

    m_textField0 = std::make_shared<ui::TextField>(ui::Rect{10, 0, 280, 44});
    m_textField0->setPlaceholder("手机号");
    m_textField1 = std::make_shared<ui::TextField>(ui::Rect{10, 0, 280, 44});
    m_textField1->setPlaceholder("姓名");
    for (const auto& field : {m_textField0, m_textField1}) {
        field->setText("");
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
    }
    view()->addSubview(m_table_view);
}

void AddPeopleViewController::back() {
    ui::NavigationController* navigation = navigationController();
    if (navigation == nullptr || navigation->topViewController().get() != this)
        return;
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigation))
        stack->popViewController();
    else
        navigation->popViewControllerAnimated(true);
}

void AddPeopleViewController::submit() {
    const std::string mobile = m_textField0->text();
    const std::string name = m_textField1->text();
    if (mobile.empty()) {
        checkAlert(kNoMobileMessage);
        return;
    }
    if (name.empty()) {
        checkAlert(kNoNameMessage);
        return;
    }
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_myLirvoService->userAddCommonGuest(core::Value::dictionary({{"userid", core::Value(user.userid)},
                                                                  {"key", core::Value(user.key)},
                                                                  {"name", core::Value(name)},
                                                                  {"mobile", core::Value(mobile)}}));
}

int AddPeopleViewController::numberOfRowsInSection(ui::TableView&, int) {
    return 2;
}

std::optional<double> AddPeopleViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                       const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? 43.0 : 45.0;
}

std::shared_ptr<ui::TableViewCell>
AddPeopleViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    const bool first = indexPath.row == 0;
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kRowWidth, first ? 43.0 : 45.0});
    background->setImage(ui::Image::imageNamed(first ? "cell_top.png" : "cell_bottom.png"));
    cell->contentView().addSubview(background);
    cell->contentView().addSubview(first ? m_textField0 : m_textField1);
    return cell;
}

bool AddPeopleViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void AddPeopleViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    back();
}

void AddPeopleViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void AddPeopleViewController::serviceFailed(int, const std::optional<core::Error>&) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void AddPeopleViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyLirvoServiceHandle ||
        m_myLirvoService->myLirvoServiceState() != MyLirvoService::kUserAddCommonGuest)
        return;
    const core::Value reply = m_myLirvoService->userAddCommonGuest();
    if (reply.isNull() || reply.empty())
        return;
    ui::AlertView::create(
        std::string("提示"), textOf(reply["msg"]),
        std::weak_ptr<ui::AlertViewDelegate>(std::static_pointer_cast<ui::AlertViewDelegate>(self())),
        std::string("确定"))
        ->show();
}

} // namespace lirvo
