// The explorer's errands: the booking made through the screens, the errands off
// it (a frequent guest, a stay's comment, the photo wall, a feedback, a stay's
// photo) and the rows tapped on the way. The walk that calls them is Explorer.cpp.
#include "explorer/Explorer.h"

#include "booking/BookingServer.h"
#include "core/ValueText.h"
#include "explorer/ErrandMoves.h"
#include "explorer/FieldKind.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/BankViewController.h"
#include "hotel/DateStyleViewCell.h"
#include "hotel/DetailViewCell.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/RoomPlanItem.h"
#include "launcher/KitDriver.h"
#include "photos/ImagePickerController.h"
#include "review/PhotoSecondViewController.h"
#include "review/PhotoTitleViewController.h"
#include "service/MyLirvoObject.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/TextInput.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

using errandMoves::tapAt;

} // namespace

std::string Explorer::errandStep() {
    if (m_errand == Errand::Feedback)
        return feedbackStep();
    if (m_errand == Errand::StayPhoto)
        return stayPhotoStep();
    if (m_errand == Errand::Register || m_errand == Errand::Password)
        return accountStep();
    if (m_errand == Errand::Order)
        return orderStep();
    if (m_errand == Errand::Favourite)
        return favouriteStep();
    const std::string screen = kit::visibleScreenName();
    const std::vector<std::string> actions = screenActions();
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    const auto first = [&](const std::string& prefix) -> std::string {
        const std::vector<std::string> found = startingWith(actions, prefix);
        return found.empty() ? std::string() : found.front();
    };
    if (screen == "UserInfoViewController") {
        if (offered("tap [MengZhaoAction:]"))
            return "tap [MengZhaoAction:]";
        // A member's page (修改密码 among its rows; the page signed out lists the frequent guests
        // too, kept on the phone): the frequent guests, the stays to comment on, or the stay
        // photos. Signed out, only the guests' errand goes on as it is.
        if (offered("tap \"常用入住人\"") && (offered("tap \"修改密码\"") || m_errand == Errand::Guests)) {
            if (m_errand == Errand::Comment && offered("tap [btn00Action]"))
                return "tap [btn00Action]";
            if (m_errand == Errand::PhotoWall && offered("tap \"[img: l_photo_wall]\""))
                return "tap \"[img: l_photo_wall]\"";
            return "tap \"常用入住人\"";
        }
        // Signed out: the member signs in first.
        if (offered("tap [login]"))
            return "tap [login]";
        m_errandSteps = 0;
        return {};
    }
    if (screen == "LoginViewController") {
        fillForm();
        return takePlanned();
    }
    if (screen == "MyChangZhuPeopleViewController") {
        // A guest deleted by its row's button: the errand is done (none yet: one is added first).
        if (const std::string remove = first("tap \"[img: MyLirvo_delegate");
            m_errand == Errand::GuestDelete && !remove.empty()) {
            m_errandSteps = 0;
            m_wordedDelete = false;
            return remove;
        }
        // Back from an edit sent: the errand is done.
        if (m_errand == Errand::GuestModify && m_errandTaken.contains("sent 0")) {
            m_errandSteps = 0;
            return {};
        }
        // A guest edited: on its errand, else now and then (none yet: one is added first).
        const std::string edit = first("tap \"[img: MyLirvo_modfiy");
        if (!edit.empty() && (m_errand == Errand::GuestModify || draw(2) == 0))
            return edit;
        if (offered("tap \"新增入住人\""))
            return "tap \"新增入住人\"";
        m_errandSteps = 0;
        return "back";
    }
    if (screen == "AddPeopleViewController" || screen == "ModifPeopleViewController") {
        // Its fields filled in, then its button: a new guest's errand is done; an edit still on
        // show after it was sent (refused, failed, lost) is sent again as it stands, a few times.
        const std::string button = screen == "AddPeopleViewController" ? "tap \"新增\"" : "tap \"提交\"";
        if (m_errand == Errand::GuestModify && screen == "ModifPeopleViewController") {
            if (m_errandTaken.contains("sent 0")) {
                if (errandTry("sent", 3))
                    return button;
                m_errandSteps = 0;
                return "back";
            }
            errandTry("sent", 3);
        } else if (!(m_errand == Errand::GuestDelete && m_wordedDelete)) {
            // (The refused delete's errand goes on to the guest just added.)
            m_errandSteps = 0;
        }
        // An edit: the name it holds made another (a character typed after it), a rename the service
        // did not have, never the guest's own name again.
        if (screen == "ModifPeopleViewController" && !m_errandTaken.contains("renamed 0")) {
            m_errandTaken.insert("renamed 0");
            if (const std::string name = guestNameField(); !name.empty()) {
                m_planned.push_back("tap " + commandQuoted(name));
                m_planned.push_back("type " + commandQuoted(kRenameSuffix));
            }
        }
        fillForm();
        m_planned.push_back(button);
        return takePlanned();
    }
    if (screen == "MyCommentListViewController") {
        // Back from a comment sent: the list stays on show a moment (the stay it took leaves the
        // waiting tab), and the errand is done.
        if (m_errandTaken.contains("posted 0")) {
            m_errandSteps = 0;
            return "wait 2";
        }
        const std::string stay = first("tap \"[img: common_ecit_btn]\"");
        if (!stay.empty())
            return stay;
        m_errandSteps = 0;
        return "back";
    }
    if (screen == "MyPhotoHotelListViewController") {
        // A hotel's photos: its row, by the upload time it shows.
        if (const std::string row = first("tap \"20"); !row.empty())
            return row;
        m_errandSteps = 0;
        return "back";
    }
    if (screen == "MyPhotoWallViewController") {
        m_errandSteps = 0; // a photo opened: done
        return offered("tap [imageButtonClicked:]") ? "tap [imageButtonClicked:]" : "";
    }
    if (screen == "MyCommentFormViewController") {
        // A stay commented on already shows its comment only: nothing to send.
        if (!offered("tap \"发布\"")) {
            m_errandSteps = 0;
            return "back";
        }
        // Sent before and still here (refused, failed or lost): 发布 again as it stands, a few
        // times at most.
        if (m_errandTaken.contains("posted 0")) {
            if (!errandTry("posted", 3)) {
                m_errandSteps = 0;
                return "back";
            }
            m_planned.push_back(kKeyboardAwayMark);
            m_planned.push_back("tap \"发布\"");
            return takePlanned();
        }
        // Its check-out day (a picker of its own) first; then, the keyboard away, a face in each
        // of the four rows (aimed as each is tapped), the words (a text view) and 发布: the comment
        // goes out.
        if (offered("tap \"[img: comment_checkout_btn]\"") &&
            ui::test::findVisibleViewsWithText("离店：请选择离店时间").size() == 1)
            return "tap \"[img: comment_checkout_btn]\"";
        errandTry("posted", 3);
        m_planned.push_back(kKeyboardAwayMark);
        const std::size_t rows = errandMoves::faceRows().size();
        for (std::size_t row = 0; row < rows; ++row)
            m_planned.push_back(kFaceMark + std::to_string(row));
        fillForm();
        m_planned.push_back(kKeyboardAwayMark);
        m_planned.push_back("tap \"发布\"");
        return takePlanned();
    }
    if (screen == "SingleDateViewController") {
        // The check-out day: one of the first days after the check-in (the days before it take
        // no touch).
        const std::vector<std::string> later = errandMoves::checkoutDays(3);
        if (!later.empty())
            return later[draw(later.size())];
        return "back";
    }
    // Elsewhere: the member's tab, or back towards a screen that has one.
    if (offered("tap [MengZhaoAction:]"))
        return "tap [MengZhaoAction:]";
    return draw(2) == 0 ? "back" : "tap-tab 4";
}

std::string Explorer::savedCardTail() {
    booking::BookingServer* server = m_launcher ? m_launcher->bookingServer() : nullptr;
    if (!server || !server->isRunning())
        return {};
    // The bank the form shows, by its code.
    std::string bank;
    if (const std::shared_ptr<ui::Window> window = kit::keyWindow())
        for (const auto& cell : ui::test::findViews<DateStyleViewCell>(*window))
            if (cell->titleLabel().text() == "所属银行") {
                const core::Value banks = BankViewController::builtInBanks();
                for (const core::Value& each : banks.items())
                    if (core::textOrEmpty(each["name"]) == cell->valueLabel().text())
                        bank = core::textOrEmpty(each["code"]);
            }
    const std::string userid = MyLirvoObject::sharedMyLirvoObject()->userid();
    return server->withState([&](booking::ServiceState& state) -> std::string {
        const booking::User* user = state.userById(userid);
        if (!user || user->cards.empty())
            return {};
        for (const booking::SavedCard& card : user->cards)
            if (card.bank == bank)
                return card.lastFour;
        return user->cards.front().lastFour;
    });
}

std::string Explorer::guestNameField() {
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return {};
    for (const auto& field : ui::test::findViews<ui::TextField>(*window)) {
        // (The name, not the phone: a guest's form holds the two.)
        const std::string& text = field->text();
        if (!text.empty() && text.find_first_not_of("0123456789+- ") != std::string::npos &&
            field->isEnabled() && ui::test::findVisibleViewsWithText(text).size() == 1)
            return text;
    }
    return {};
}

std::string Explorer::fillNextField(const std::function<std::string(FieldKind::Kind)>& value) {
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return {};
    for (const auto& field : ui::test::findViews<ui::TextField>(*window)) {
        if (!field->text().empty() || !field->isEnabled() || !field->isUserInteractionEnabled() ||
            ui::test::visibleRectOnScreen(*field).isEmpty())
            continue;
        std::string typed = value(FieldKind::of(*field));
        if (typed.empty())
            continue;
        // One under the keyboard: the keyboard put away first.
        if (!reachable(*field, false))
            return errandMoves::keyboardAway();
        m_planned.push_back(std::move(typed));
        return tapAt(*field);
    }
    return {};
}

std::string Explorer::accountStep() {
    const std::string screen = kit::visibleScreenName();
    const std::vector<std::string> actions = screenActions();
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    const bool registering = m_errand == Errand::Register;
    if (screen == "UserInfoViewController") {
        // Signed out, its buttons; signed in, a new password, or for a registration the member
        // signs out first.
        if (registering && offered("tap [register1]"))
            return "tap [register1]";
        if (registering && offered("tap [rightLogout]"))
            return "tap [rightLogout]";
        if (offered("tap [login]"))
            return "tap [login]";
        if (offered("tap \"修改密码\""))
            return "tap \"修改密码\"";
        return offered("tap [MengZhaoAction:]") ? "tap [MengZhaoAction:]" : "back";
    }
    if (screen == "LoginViewController")
        return registering ? "tap [tenFastResgist]" : "tap \"忘记密码\"";
    if (screen == "RegisterViewController" || screen == "ChoosePassViewController") {
        // The registration: one of the stand-in's members, or now and then a number new to it.
        // The new password: the member's own, whose password stays as it was; the code the text
        // message brings, asked for first (once an errand).
        static const char* const mobiles[] = {"10012345601", "10012345602", "10012345671", "10012345672"};
        const bool resetting = screen == "ChoosePassViewController";
        const std::string mobile = resetting ? "10012345601" : mobiles[draw(std::size(mobiles))];
        // (The code asked for again once the new password was tried.)
        const bool askCode =
            !m_errandTaken.contains("code asked") ||
            (m_errandTaken.contains("sent 0") && !m_errandTaken.contains("code asked again"));
        if (resetting && offered("tap [yanZhengMa]") && askCode) {
            if (const std::string line = fillNextField([&](FieldKind::Kind kind) {
                    return kind == FieldKind::Mobile ? "type " + commandQuoted(mobile) : std::string();
                });
                !line.empty())
                return line;
            m_errandTaken.insert(m_errandTaken.contains("code asked") ? "code asked again" : "code asked");
            return "tap [yanZhengMa]";
        }
        const std::string line = fillNextField([&](FieldKind::Kind kind) {
            if (kind == FieldKind::Mobile)
                return "type " + commandQuoted(mobile);
            if (kind == FieldKind::Code)
                return "type-sms " + mobile;
            return "type " + commandQuoted(FieldKind::good(kind).front());
        });
        if (!line.empty())
            return line;
        // Every field holds something: the keyboard away, then sent (done after a few tries).
        if (const std::string away = errandMoves::keyboardAway(); !away.empty())
            return away;
        // (Sent again after a failure, a few times an errand.)
        if (!errandTry("sent", 4)) {
            m_errandSteps = 0;
            return {};
        }
        return resetting ? "tap [choosePass]" : "tap [register1]";
    }
    // Elsewhere: the member's tab, or back towards a screen that has one.
    if (offered("tap [MengZhaoAction:]"))
        return "tap [MengZhaoAction:]";
    return draw(2) == 0 ? "back" : "tap-tab 4";
}

std::string Explorer::orderStep() {
    const std::string screen = kit::visibleScreenName();
    const std::vector<std::string> actions = screenActions();
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    if (screen == "UserInfoViewController") {
        if (offered("tap \"酒店订单\""))
            return "tap \"酒店订单\"";
        return offered("tap [MengZhaoAction:]") ? "tap [MengZhaoAction:]" : "back";
    }
    if (screen == "HotelOrderHistoryViewController") {
        // A change given up: the list looked at, and the errand is done.
        if (m_lookOnly) {
            m_errandSteps = 0;
            return "wait 1";
        }
        // The order just booked (the list's newest, its first row), or an order of the list; none:
        // the errand ends.
        if (m_openNewestOrder && !m_errandTaken.contains("opened")) {
            if (const std::shared_ptr<ui::Window> window = kit::keyWindow())
                for (const auto& table : ui::test::findViews<ui::TableView>(*window))
                    if (const auto cells = table->visibleCells();
                        !cells.empty() && reachable(*cells.front(), false)) {
                        m_errandTaken.insert("opened");
                        return tapAt(*cells.front());
                    }
        }
        // Back from an order only looked at: another of the list's orders.
        if (m_errandTaken.contains("glanced") && m_errandTaken.insert("opened again").second)
            if (std::string row = tapOtherRow(m_orderRowTapped); !row.empty())
                return row;
        if (std::string row = tapRow(); !row.empty() && m_errandTaken.insert("opened").second) {
            m_orderRowTapped = row;
            return row;
        }
        m_errandSteps = 0;
        return "back";
    }
    if (screen == "OrderDetailsViewController") {
        // The detail the booking reached: the order is opened again from the list.
        if ((m_openNewestOrder && !m_errandTaken.contains("opened")) || m_lookOnly)
            return offered("tap [MengZhaoAction:]") ? "tap [MengZhaoAction:]" : "tap-tab 4";
        // One errand in two, the first order opened from the list is only looked at: the user goes
        // back and opens another, whose cancel or pass is then pressed (a detail shown after
        // another's must send its own order).
        if (m_errandTaken.contains("opened") && !m_errandTaken.contains("opened again") &&
            m_errandTaken.insert("glance chosen").second && draw(2) == 0) {
            m_errandTaken.insert("glanced");
            return "back";
        }
        // Its cancel, or its pass where the bar offers one: the errand is done when it goes out.
        std::vector<std::string> presses;
        for (const char* line : {"tap \"取消订单\"", "tap \"[img: detail_tab_160_94_0]\""})
            if (offered(line))
                presses.push_back(line);
        // None left (cancelled or passed): back to the list, which must show the order so.
        if (presses.empty()) {
            m_errandSteps = 0;
            return m_errandTaken.contains("pressed 0") ? "back" : std::string();
        }
        // (Pressed again after a failure, a few times an errand.)
        if (!errandTry("pressed", 4)) {
            m_errandSteps = 0;
            return "back";
        }
        return presses[draw(presses.size())];
    }
    if (offered("tap [MengZhaoAction:]"))
        return "tap [MengZhaoAction:]";
    return draw(2) == 0 ? "back" : "tap-tab 4";
}

std::string Explorer::favouriteStep() {
    const std::string screen = kit::visibleScreenName();
    if (!m_errandTaken.contains("kept")) {
        // Not on a hotel's detail any more (its way left): nothing to keep.
        static const std::string keep = "tap [collectButtonClicked:]";
        if (screen != "HotelDetailViewController" || !offers(screenActions(), keep)) {
            m_errandSteps = 0;
            return {};
        }
        m_errandTaken.insert("kept");
        return keep;
    }
    // The favourites on show (which must list what the phone keeps): done.
    if (screen == "MyStoreViewController") {
        m_errandSteps = 0;
        return "wait 1";
    }
    return "tap-tab 3";
}

std::string Explorer::newCardStep() {
    static const std::string done = "tap \"[img: pop_window_done]\"";
    static const std::string submit = "tap \"提交订单\"";
    const std::vector<std::string> actions = screenActions();
    // A picker up (the expiry's): its choice taken.
    if (offers(actions, done))
        return done;
    auto form = std::dynamic_pointer_cast<AssureForm1ViewController>(kit::visibleScreen());
    if (!form)
        return {};
    // Twenty tries a booking at most: a form that keeps refusing is given up.
    bool tried = true;
    for (int i = 0; i < 20 && tried; ++i)
        tried = !m_bookingTaken.insert("new card " + std::to_string(i)).second;
    if (tried)
        return {};
    // The bank and the expiry, each from its own picker (a cell out of reach: the keyboard away
    // first, else the form scrolled).
    for (DateStyleViewCell* cell : {form->bankCell(), form->cardDateCell()}) {
        if (cell == nullptr || !cell->valueLabel().text().empty())
            continue;
        if (reachable(*cell, false))
            return tapAt(*cell);
        if (const std::string away = errandMoves::keyboardAway(); !away.empty())
            return away;
    }
    if (const std::string line = fillNextField([&](FieldKind::Kind kind) {
            const std::vector<std::string>& values = FieldKind::good(kind);
            return "type " + commandQuoted(values[draw(values.size())]);
        });
        !line.empty())
        return line;
    if (const std::string away = errandMoves::keyboardAway(); !away.empty())
        return away;
    return offers(actions, submit) ? submit : "scroll-to-end";
}

std::vector<std::vector<std::shared_ptr<ui::TableViewCell>>> Explorer::rowsInView() {
    std::vector<std::vector<std::shared_ptr<ui::TableViewCell>>> rows;
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return rows;
    const auto tables = ui::test::findViews<ui::TableView>(*window);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        if (ui::test::visibleRectOnScreen(**it).isEmpty())
            continue;
        std::vector<std::shared_ptr<ui::TableViewCell>> cells;
        for (const auto& cell : (*it)->visibleCells())
            if (reachable(*cell, false))
                cells.push_back(cell);
        if (!cells.empty())
            rows.push_back(std::move(cells));
    }
    return rows;
}

std::string Explorer::tapRow(bool notFirst) {
    const auto tables = rowsInView();
    if (tables.empty())
        return {};
    const auto& cells = tables.front();
    std::size_t row = draw(2) == 0 && !notFirst ? 0 : draw(std::min<std::size_t>(cells.size(), 4));
    if (notFirst && row == 0 && cells.size() > 1)
        row = 1;
    return tapAt(*cells[row]);
}

std::string Explorer::tapOtherRow(const std::string& tapped) {
    for (const auto& cells : rowsInView()) {
        std::vector<std::string> taps;
        for (const auto& cell : cells)
            if (std::string line = tapAt(*cell); line != tapped)
                taps.push_back(std::move(line));
        if (!taps.empty())
            return taps[draw(std::min<std::size_t>(taps.size(), 4))];
    }
    return {};
}

std::string Explorer::feedbackStep() {
    const std::string screen = kit::visibleScreenName();
    const std::vector<std::string> actions = screenActions();
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    if (screen == "FeedBackViewController") {
        // Its words, a phone number, the check code read off the screen, then 提交: the errand is
        // done. A form filled in already is sent as it stands.
        m_errandSteps = 0;
        fillForm();
        if (m_planned.empty()) {
            m_planned.push_back(kKeyboardAwayMark);
            m_planned.push_back("tap [surefeedback]");
        }
        return takePlanned();
    }
    // The side menu open: its 意见反馈; else the menu's button, past the guide's pages.
    for (const char* line :
         {"tap \"意见反馈\"", "tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [menuItemClicked:]"})
        if (offered(line))
            return line;
    if (screen == "RootViewController")
        return "scroll-to-end"; // the guide's last page has the start button
    return draw(2) == 0 ? "back" : "tap-tab 1";
}

std::string Explorer::stayPhotoStep() {
    const std::string screen = kit::visibleScreenName();
    const std::vector<std::string> actions = screenActions();
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    // The camera's picture, when the camera is up.
    if (photos::ImagePickerController::current())
        return "camera";
    if (screen == "LoginViewController") {
        // The camera tab asks a member to sign in first.
        fillForm();
        return takePlanned();
    }
    if (screen == "CameraHotelListViewController") {
        // A stay of the member's to add photos to; none: the errand ends.
        if (std::string row = tapRow(); !row.empty())
            return row;
        m_errandSteps = 0;
        return "back";
    }
    if (screen == "PUFirstViewController") {
        // The sheet up: the camera or the library. Then each new photo's category, then 发布: the
        // photos go out, and the errand is done.
        if (offered("tap [openCermaAction]") && offered("tap [addPhotoAction]"))
            return draw(2) == 0 ? "tap [openCermaAction]" : "tap [addPhotoAction]";
        if (const std::vector<std::string> untitled = errandMoves::photosWithoutCategory(); !untitled.empty())
            return untitled[draw(untitled.size())];
        // (Sent again while some wait after a failure, a few times an errand; all sent: done.)
        if (errandMoves::photosWaitingToBeSent() && offered("tap \" 发布 \"")) {
            if (errandTry("posted", 3))
                return "tap \" 发布 \"";
            m_errandSteps = 0;
            return "back";
        }
        if (m_errandTaken.contains("posted 0")) {
            m_errandSteps = 0;
            return {};
        }
        if (offered("tap [addPhotoAction:]"))
            return "tap [addPhotoAction:]";
        m_errandSteps = 0;
        return "back";
    }
    if (screen == "PhotoFirstViewController")
        return tapRow(); // an album
    if (screen == "PhotoSecondViewController") {
        // One picture, now and then two, then 完成 (back to the upload screen with them).
        auto album = std::dynamic_pointer_cast<PhotoSecondViewController>(kit::visibleScreen());
        const std::size_t chosen = album ? album->arr().size() : 0;
        const std::vector<std::string> thumbnails = errandMoves::albumThumbnails();
        if (!thumbnails.empty() && (chosen == 0 || (chosen == 1 && draw(3) == 0)))
            return thumbnails[draw(thumbnails.size())];
        return offered("tap \" 完成 \"") ? "tap \" 完成 \"" : "back";
    }
    if (screen == "PhotoTitleViewController") {
        // A category, then its sure button.
        std::vector<std::string> categories;
        for (const char* label : PhotoTitleViewController::labels())
            if (offered("tap " + commandQuoted(label)))
                categories.push_back("tap " + commandQuoted(label));
        if (categories.empty())
            return "back";
        m_planned.push_back("tap [SureAction:]");
        return categories[draw(categories.size())];
    }
    // Elsewhere: the tab bar's camera button, or back towards a screen that shows it.
    return draw(3) == 0 ? "back" : "tap-tab camera";
}

std::string Explorer::bookingStep() {
    const std::string screen = kit::visibleScreenName();
    const std::vector<std::string> actions = screenActions();
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    // A field being edited: its keyboard's "完成" bar ends it first.
    if (ui::test::editingField() != nullptr && offered("tap \"完成\""))
        return "tap \"完成\"";
    if (screen == "RootViewController") {
        m_bookingTaken.clear();
        for (const char* line : {"tap [onStartButton:]", "tap [MengZhaoAction:]", "tap [selSearchButton:]"})
            if (offered(line))
                return line;
        return "scroll-to-end"; // the guide's last page has the start button
    }
    if (screen == "HotelListViewController") {
        // Now and then the list's further pages first, as a user browsing it (twice at most).
        if (draw(2) == 0 && !firstUntaken({"browsed", "browsed again"}).empty())
            return "scroll-to-end";
        return tapRow(m_bookingTaken.count("another hotel") != 0 && !firstUntaken({"another row"}).empty());
    }
    if (screen == "HotelDetailViewController")
        return bookingStepOnHotelDetail();
    if (screen == "OrderFormViewController")
        return bookingStepOnOrderForm(actions, window);
    if (screen == "CustomerViewController")
        return bookingStepOnGuestPicker(actions);
    if (screen == "LoginViewController") {
        fillForm();
        return takePlanned();
    }
    if (screen == "AssureForm2ViewController")
        return bookingStepOnSavedCardForm(screen, actions);
    if (screen == "AssureForm1ViewController")
        return bookingStepOnNewCardForm(window);
    // (The saved cards' banks, the first as often as any other.)
    if (screen == "BankViewController")
        return tapRow(draw(2) == 0);
    if (offered("tap [doneButtonClicked:]"))
        return "tap [doneButtonClicked:]";
    if (screen == "OrderViewController") {
        m_bookingTaken.clear(); // the next booking chooses afresh
        return offered("tap \"订单详情\"") ? "tap \"订单详情\"" : "";
    }
    if (screen == "OrderDetailsViewController") {
        // There: the walk goes its own way until it sets out again (in the walks of many rooms, to
        // the order list, where the order is opened again).
        m_booking = false;
        m_orderShownAt = m_steps;
        if (m_manyRooms) {
            startErrand(Errand::Order);
            m_openNewestOrder = true;
        }
        return {};
    }
    // Elsewhere: back to the search now and then.
    return draw(4) == 0 ? "tap-tab 1" : "";
}

std::string Explorer::bookingStepOnHotelDetail() {
    if (m_bookingTaken.count("on the detail") == 0) {
        m_bookingTaken.clear();
        m_bookingTaken.insert("on the detail");
    }
    static const std::string book = "[img: hotel_detail_order_523x722]";
    auto detail = std::dynamic_pointer_cast<HotelDetailViewController>(kit::visibleScreen());
    const auto buttons = ui::test::findVisibleViewsWithText(book);
    std::vector<std::string> plain;
    std::vector<std::string> guaranteed;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!reachable(*buttons[i], true))
            continue;
        const std::string line = "tap " + commandQuoted(book) + (i == 0 ? "" : " " + std::to_string(i + 1));
        // A plan the hotel may ask a guarantee for: its row says so, or an arrival option
        // or its rooms rule does (the form's arrival panel then offers it).
        bool guarantee = false;
        int row = -1;
        for (ui::View* view = buttons[i].get(); view != nullptr; view = view->superview()) {
            if (dynamic_cast<const ui::TableViewCell*>(view) != nullptr) {
                for (const std::string& text : ui::test::visibleTexts(*view))
                    guarantee = guarantee || text.find("担保") != std::string::npos;
                if (auto* cell = dynamic_cast<DetailViewCell*>(view))
                    row = cell->orderButton().tag();
                break;
            }
        }
        if (detail && row >= 0 && static_cast<std::size_t>(row) < detail->roomplansArray().size()) {
            const RoomPlanItem& plan = detail->roomplansArray()[static_cast<std::size_t>(row)];
            const core::Value options = plan.garantee_Details;
            for (std::size_t o = 0; options.isArray() && o < options.size(); ++o)
                guarantee = guarantee || core::textOrEmpty(options.at(o)["garantee"]) == "1";
            guarantee = guarantee || plan.cardrule["romms"].integerValue() >= 1;
        }
        (guarantee ? guaranteed : plain).push_back(line);
    }
    if (!guaranteed.empty() && (plain.empty() || draw(5) != 0))
        return guaranteed[draw(guaranteed.size())];
    // The plans further down (a guaranteed one among them, maybe) before one in sight.
    // None there either: mostly another hotel of the list, three times at most.
    // Each hotel tried is scrolled through once ("scrolled N", N the other hotels tried so far).
    static const std::vector<std::string> otherHotels = {"another hotel", "another hotel 2",
                                                         "another hotel 3"};
    const auto tried = std::count_if(otherHotels.begin(), otherHotels.end(),
                                     [&](const std::string& key) { return m_bookingTaken.count(key) != 0; });
    const std::string scrolled = "scrolled " + std::to_string(tried);
    if (guaranteed.empty()) {
        if (m_bookingTaken.insert(scrolled).second)
            return "scroll-to-end";
        if ((m_cardWalk || draw(4) != 0) && !firstUntaken(otherHotels).empty()) {
            m_bookingTaken.erase("another row");
            return "back";
        }
    }
    if (!plain.empty())
        return plain[draw(plain.size())];
    // Nothing to book in sight: further down once, then another hotel.
    if (m_bookingTaken.insert(scrolled).second)
        return "scroll-to-end";
    m_bookingTaken.insert("another hotel");
    return "back";
}

std::string Explorer::bookingStepOnOrderForm(const std::vector<std::string>& actions,
                                             const std::shared_ptr<ui::Window>& window) {
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    static const std::string done = "tap \"[img: pop_window_done]\"";
    auto form = std::dynamic_pointer_cast<OrderFormViewController>(kit::visibleScreen());
    // The arrival panel up: once a booking, a later arrival the hotel asks a guarantee for;
    // then done.
    if (arrivalPanelUp() && offered(done)) {
        std::vector<std::string> guaranteed;
        for (const std::string& action : actions)
            if (action.find("需担保") != std::string::npos)
                guaranteed.push_back(action);
        if (!guaranteed.empty() && !firstUntaken({"arrival chosen"}).empty()) {
            m_planned.push_back(done);
            return guaranteed[draw(guaranteed.size())];
        }
        return done;
    }
    // The guest's name (typed, or for a member with frequent guests picked from them, a few
    // times at most) and a mobile the form takes, typed again when the one on show is not one
    // (the member's own login, or digits an earlier typing left behind); then, where the bar
    // asks no guarantee, the arrival time now and then; then the guarantee or submit.
    if (m_planned.empty() && window) {
        for (const auto& field : ui::test::findViews<ui::TextField>(*window)) {
            if (ui::test::visibleRectOnScreen(*field).isEmpty())
                continue;
            const FieldKind::Kind kind = FieldKind::of(*field);
            if (!reachable(*field, false) && kind != FieldKind::Name)
                continue;
            if (kind == FieldKind::Mobile && !field->text().empty() &&
                !OrderFormViewController::isPhoneNumber(field->text()) &&
                ui::test::findVisibleViewsWithText(field->text()).size() == 1) {
                m_planned.push_back("tap " + commandQuoted(field->text()));
                m_planned.push_back("clear");
                m_planned.push_back("type " + commandQuoted(FieldKind::good(kind).front()));
            } else if (kind == FieldKind::Name && field->text().empty()) {
                if (reachable(*field, false) && !field->placeholder().empty()) {
                    m_planned.push_back("tap " + commandQuoted(field->placeholder()));
                    m_planned.push_back("type " + commandQuoted(FieldKind::good(kind)[draw(2)]));
                } else if (!firstUntaken({"guest 1", "guest 2", "guest 3"}).empty()) {
                    m_planned.push_back("tap \"入住人\"");
                }
            }
        }
        if (const std::string line = takePlanned(); !line.empty())
            return line;
    }
    // About one booking in five takes 2 to 4 rooms (the room rule "3间及以上需担保" and totals
    // multiplied by the rooms are met only so): the room row, the count in its panel, done.
    // (A card walk's, 3 or 4 rooms: most plans ask a guarantee for so many, which its member gives
    // by a saved card.)
    if (form && form->numberLabel().text() == "1间" && offered("tap \"1间\"") &&
        !firstUntaken({"rooms"}).empty() && (m_manyRooms || m_cardWalk || draw(5) == 0)) {
        m_planned.push_back("tap \"" + std::to_string(m_cardWalk ? 3 + draw(2) : 2 + draw(3)) + "间\"");
        m_planned.push_back("tap \"[img: pop_window_done]\"");
        return "tap \"1间\"";
    }
    if (form && form->guaranteeLabel().isHidden() && offered("tap \"到店时间\"") &&
        !firstUntaken({"arrival opened"}).empty() && draw(5) != 0)
        return "tap \"到店时间\"";
    if (offered("tap \"担保\""))
        return "tap \"担保\"";
    if (offered("tap \"提交订单\""))
        return "tap \"提交订单\"";
    return {};
}

std::string Explorer::bookingStepOnGuestPicker(const std::vector<std::string>& actions) {
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    // A frequent guest's radio button, at the left of its row; with none listed, a new guest's
    // name and its add button; twice at most, then back to the form.
    const std::vector<std::string> radios = startingWith(actions, "tap \"[img: radio_");
    // Mostly first a guest deleted by its row's button (twice at most a booking: a refused
    // delete leaves its row, which the user may press again).
    const std::vector<std::string> removes = startingWith(actions, "tap \"[img: delete_button");
    if (!removes.empty() && draw(3) != 0 && !firstUntaken({"guest deleted", "guest deleted again"}).empty())
        return removes[draw(removes.size())];
    // Mostly a guest renamed by its row's button (three times at most a booking): a character typed
    // after the name it holds, so the service is sent a name other than the one it has, and 确定.
    // (The picker is met on few bookings: its changes must go out often there for the walks to
    // meet each fault on each of them.)
    const std::vector<std::string> edits = startingWith(actions, "tap \"[img: edit_button");
    if (!edits.empty() && draw(3) != 0 &&
        !firstUntaken({"guest renamed", "guest renamed again", "guest renamed a third time"}).empty()) {
        m_planned.push_back("type " + commandQuoted(kRenameSuffix));
        m_planned.push_back("tap \"确定\"");
        return edits[draw(edits.size())];
    }
    if (firstUntaken({"guest chosen 1", "guest chosen 2"}).empty())
        return "back";
    // A new guest's name added mostly though guests are listed (twice at most a booking: the picker's
    // add is met on few bookings), else one of them chosen.
    if (!radios.empty() && !(offered("tap \"姓名\"") && draw(3) != 0 &&
                             !firstUntaken({"guest added", "guest added again"}).empty()))
        return radios[draw(radios.size())];
    if (offered("tap \"姓名\"")) {
        m_planned.push_back("type " + commandQuoted(FieldKind::good(FieldKind::Name)[draw(2)]));
        m_planned.push_back("tap \"[img: add_selected_559x184]\"");
        return "tap \"姓名\"";
    }
    return "back";
}

std::string Explorer::bookingStepOnSavedCardForm(const std::string& screen,
                                                 const std::vector<std::string>& actions) {
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    // Now and then another bank's card (the new-card form, which members without a card meet
    // anyway); else the saved card's bank and digits.
    // (A tap just after the keyboard's done key only ends the editing, so twice at most.)
    const auto other = ui::test::findVisibleViewsWithText("使用其他银行信用卡");
    if (other.size() == 1 && draw(10) == 0 && !firstUntaken({"other card", "other card again"}).empty())
        return tapAt(*other.front());
    // Its bank picked from the bank picker (its row, aimed where it shows: the form's rows move with
    // the cards it lists; a keyboard over it put away first, and a tap that only ended the editing
    // tried again), a few times a booking.
    DateStyleViewCell* bankCell = nullptr;
    if (const std::shared_ptr<ui::Window> window = kit::keyWindow())
        for (const auto& cell : ui::test::findViews<DateStyleViewCell>(*window))
            if (cell->titleLabel().text() == "所属银行")
                bankCell = cell.get();
    const bool bankChosen = bankCell && !bankCell->valueLabel().text().empty();
    if (bankCell && !bankChosen) {
        if (const std::string away = errandMoves::keyboardAway(); !away.empty())
            return away;
        if (reachable(*bankCell, false) && !firstUntaken({"bank", "bank again", "bank a third time"}).empty())
            return tapAt(*bankCell);
    }
    // Its bank picked, the 后四位 of the signed-in member's own card of that bank, as the stand-in
    // holds it, mostly; now and then another number.
    if (bankChosen && offered("tap \"后四位\"") && !firstUntaken({"card tail"}).empty()) {
        static const char* const others[] = {"0019", "00271", "9999"};
        std::string tail = savedCardTail();
        if (tail.empty() || draw(5) == 0)
            tail = others[draw(std::size(others))];
        m_planned.push_back("type " + commandQuoted(tail));
        return "tap \"后四位\"";
    }
    return guaranteeFormStep(screen, actions, {});
}

std::string Explorer::guaranteeFormStep(const std::string& screen, const std::vector<std::string>& actions,
                                        std::vector<std::string> taps) {
    const auto offered = [&](const std::string& line) { return offers(actions, line); };
    taps.push_back("fill " + screen);
    std::string line = firstUntaken(taps);
    if (line == "fill " + screen) {
        fillForm();
        line = takePlanned();
    }
    if (!line.empty())
        return line;
    if (offered("tap \"提交订单\""))
        return "tap \"提交订单\"";
    if (!firstUntaken({"tap-at 100 40 " + screen}).empty())
        return "tap-at 100 40";
    m_booking = false;
    return "back";
}

std::string Explorer::bookingStepOnNewCardForm(const std::shared_ptr<ui::Window>& window) {
    // Now and then the rule row at the end (a member's opens the payment safety page).
    if (draw(4) == 0 && !firstUntaken({"rule row"}).empty())
        return "scroll-to-end";
    if (m_bookingTaken.count("rule row") != 0 && window && !firstUntaken({"rule row tapped"}).empty()) {
        for (const auto& table : ui::test::findViews<ui::TableView>(*window)) {
            const auto cells = table->visibleCells();
            if (!cells.empty() && reachable(*cells.back(), false))
                return tapAt(*cells.back());
        }
    }
    if (const std::string line = newCardStep(); !line.empty())
        return line;
    m_booking = false;
    return "back";
}

} // namespace lirvo::explorer
