#pragma once

#include "service/ServiceDelegate.h"
#include "ui/AlertView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
class TextField;
} // namespace ui

namespace lirvo {

class MyLirvoService;
class MyNavigationBar;

// The user centre's form for a new frequent guest ("新增入住人"): the mobile
// and the name, checked in that order (any non-empty text is sent), then
// added on the server; "确定" on the server's message closes the form and the
// list asks for the guests again as it reappears. Main thread only.
class AddPeopleViewController final : public ui::ViewController,
                                      public ServiceFailedWithErrorDelegate,
                                      public ui::AlertViewDelegate,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "AddPeopleViewController";
    static constexpr const char* kNoMobileMessage = "请输入入住人手机号!";
    static constexpr const char* kNoNameMessage = "请输入入住人姓名!";

    static std::shared_ptr<AddPeopleViewController> create();
    static void registerScreen();

    AddPeopleViewController();
    ~AddPeopleViewController() override;

    std::string className() const override { return kClassName; }

    ui::TextField& textField0() { return *m_textField0; } // mobile
    ui::TextField& textField1() { return *m_textField1; } // name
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
    std::shared_ptr<AddPeopleViewController> self();

    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<ui::TableView> m_table_view;
    std::shared_ptr<ui::TextField> m_textField0;
    std::shared_ptr<ui::TextField> m_textField1;
    std::shared_ptr<MyLirvoService> m_myLirvoService;
};

} // namespace lirvo
