#pragma once

#include "core/Value.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"
#include "user/ModifPeopleDelegate.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
class TextField;
} // namespace ui

namespace lirvo {

class MyLirvoService;
class MyNavigationBar;

// The user centre's form for one frequent guest ("编辑入住人"): the guest's
// name and phone, checked in that order, then sent to the server with the
// guest's id; "确定" on the server's message tells the delegate (the list,
// which asks for the guests again) and closes the form.
//
// Made through the screen factory with "beforeDictionary" (the guest as the
// server gave it) and "delegate" (std::weak_ptr<ModifPeopleDelegate>). Main
// thread only.
class ModifPeopleViewController final : public ui::ViewController,
                                        public ServiceFailedWithErrorDelegate,
                                        public ui::AlertViewDelegate,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "ModifPeopleViewController";
    static constexpr const char* kNoMobileMessage = "请输入入住人手机号!";
    static constexpr const char* kNoNameMessage = "请输入入住人姓名!";

    static std::shared_ptr<ModifPeopleViewController> create();
    static void registerScreen();

    ModifPeopleViewController();
    ~ModifPeopleViewController() override;

    std::string className() const override { return kClassName; }

    const core::Value& beforeDictionary() const { return m_beforeDictionary; }
    void setBeforeDictionary(core::Value guest) { m_beforeDictionary = std::move(guest); }
    void setDelegate(const std::weak_ptr<ModifPeopleDelegate>& delegate) { m_delegate = delegate; }

    ui::TextField& textField0() { return *m_textField0; } // name
    ui::TextField& textField1() { return *m_textField1; } // phone
    ui::TableView& tableView() { return *m_table_view; }

    void viewDidLoad() override;
    void back();
    void submit();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;

private:
    std::shared_ptr<ModifPeopleViewController> self();

    core::Value m_beforeDictionary;
    std::weak_ptr<ModifPeopleDelegate> m_delegate;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::TextField> m_textField0;
    std::shared_ptr<ui::TextField> m_textField1;
    std::shared_ptr<MyLirvoService> m_myLirvoService;
};

} // namespace lirvo
