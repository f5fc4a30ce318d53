#include "user/ModifPeopleViewController.h"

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

std::shared_ptr<ModifPeopleViewController> ModifPeopleViewController::create() {
    return std::make_shared<ModifPeopleViewController>();
}

void ModifPeopleViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto form = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "beforeDictionary") {
                form->setBeforeDictionary(entry.value);
            } else if (entry.name == "delegate") {
                if (auto* delegate = std::any_cast<std::weak_ptr<ModifPeopleDelegate>>(&entry.object))
                    form->setDelegate(*delegate);
            }
        }
        return std::static_pointer_cast<ui::ViewController>(form);
    });
}

ModifPeopleViewController::ModifPeopleViewController() = default;

ModifPeopleViewController::~ModifPeopleViewController() {
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
    if (m_table_view) {
        m_table_view->setDataSource({});
        m_table_view->setDelegate({});
    }
}

std::shared_ptr<ModifPeopleViewController> ModifPeopleViewController::self() {
    return std::static_pointer_cast<ModifPeopleViewController>(shared_from_this());
}

void ModifPeopleViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::shared_ptr<ModifPeopleViewController> me = self();
    std::weak_ptr<ModifPeopleViewController> weak = me;
    auto action = [weak](void (ModifPeopleViewController::*method)()) {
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
    m_navigationBar->setTitle("编辑入住人");
    m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                                          action(&ModifPeopleViewController::back));
    m_navigationBar->addRightItemWithStyle(10, weak, "submit", action(&ModifPeopleViewController::submit));
    view()->addSubview(m_navigationBar);

    const double y = ui::Device::currentDevice().systemVersionNumber() >= 7.0 ? 78 : 58;
    m_table_view = std::make_shared<ui::TableView>(ui::Rect{10, y, kRowWidth, 88});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_table_view->setScrollEnabled(false);
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));

    m_textField0 = std::make_shared<ui::TextField>(ui::Rect{10, 0, 280, 44});
    m_textField0->setText(textOf(m_beforeDictionary["name"]));
    m_textField0->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
    m_textField1 = std::make_shared<ui::TextField>(ui::Rect{10, 0, 280, 44});
    m_textField1->setText(textOf(m_beforeDictionary["phone"]));
    for (const auto& field : {m_textField0, m_textField1})
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    view()->addSubview(m_table_view);
}

void ModifPeopleViewController::back() {
    ui::NavigationController* navigation = navigationController();
    if (navigation == nullptr || navigation->topViewController().get() != this)
        return;
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigation))
        stack->popViewController();
    else
        navigation->popViewControllerAnimated(true);
}

void ModifPeopleViewController::submit() {
    m_textField0->resignFirstResponder();
    m_textField1->resignFirstResponder();
    const std::string name = m_textField0->text();
    const std::string phone = m_textField1->text();
    if (name.empty()) {
        checkAlert(kNoNameMessage);
        return;
    }
    if (phone.empty()) {
        checkAlert(kNoMobileMessage);
        return;
    }
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_myLirvoService->userModifyCommonGuest(
        core::Value::dictionary({{"userid", core::Value(user.userid)},
                                 {"key", core::Value(user.key)},
                                 {"gid", core::Value(textOf(m_beforeDictionary["id"]))},
                                 {"newname", core::Value(name)},
                                 {"mobile", core::Value(phone)}}));
}

int ModifPeopleViewController::numberOfRowsInSection(ui::TableView&, int) {
    return 2;
}

std::optional<double> ModifPeopleViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? 44.0 : 45.0;
}

std::shared_ptr<ui::TableViewCell>
ModifPeopleViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    const bool first = indexPath.row == 0;
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kRowWidth, first ? 44.0 : 45.0});
    background->setImage(ui::Image::imageNamed(first ? "cell_top.png" : "cell_bottom.png"));
    cell->contentView().addSubview(background);
    cell->contentView().addSubview(first ? m_textField0 : m_textField1);
    return cell;
}

// Only the name field answers to the return key.
bool ModifPeopleViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void ModifPeopleViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    if (auto delegate = m_delegate.lock())
        delegate->ModifSucssionAction();
    back();
}

void ModifPeopleViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void ModifPeopleViewController::serviceFailed(int, const std::optional<core::Error>&) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void ModifPeopleViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyLirvoServiceHandle ||
        m_myLirvoService->myLirvoServiceState() != MyLirvoService::kUserModifyCommonGuest)
        return;
    const core::Value reply = m_myLirvoService->userModifyCommonGuest();
    if (reply.isNull() || reply.empty())
        return;
    ui::AlertView::create(
        std::string("提示"), textOf(reply["msg"]),
        std::weak_ptr<ui::AlertViewDelegate>(std::static_pointer_cast<ui::AlertViewDelegate>(self())),
        std::string("确定"))
        ->show();
}

} // namespace lirvo
