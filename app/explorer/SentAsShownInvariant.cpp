#include "explorer/SentAsShownInvariant.h"

#include "explorer/ChangeTables.h"
#include "explorer/FieldKind.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/WirePaths.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/BankViewController.h"
#include "hotel/DateStyleViewCell.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "review/CommentGradeView.h"
#include "review/CustomUploadView.h"
#include "review/FaceGradeView.h"
#include "review/MyCommentFormViewController.h"
#include "review/PUFirstViewController.h"
#include "service/MyLirvoObject.h"
#include "service/ServiceBase.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"
#include "user/AddPeopleViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerCell.h"
#include "user/CustomerViewController.h"
#include "user/FeedBackViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/RegisterViewController.h"

#include "core/ValueText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

using Reading = SentAsShownInvariant::Reading;
using Shown = SentAsShownInvariant::Shown;
using FormShown = SentAsShownInvariant::FormShown;

// The comment form's face rows by the label beside each, and the key each score goes under, as the
// service reads a comment.
const std::pair<const char*, const char*> kFaceKeys[] = {
    {"设施装潢", "facilities"},
    {"卫生情况", "health"},
    {"性  价  比", "price"},
    {"交通位置", "location"},
};
// The overall verdict by its button's title, as the service reads "haoping".
const std::pair<const char*, const char*> kVerdicts[] = {{"好评", "1"}, {"中评", "0"}, {"差评", "-1"}};
// A stay photo's categories by their caption, and the codes the service files them under.
const std::pair<const char*, const char*> kPhotoCategories[] = {
    {"酒店外观", "183"}, {"酒店大堂", "187"}, {"客房全景", "221"}, {"舒服的床", "223"}, {"卫生间全景", "225"},
    {"附近街景", "238"}, {"附近美食", "181"}, {"早餐美食", "190"}, {"酒店其他", "275"},
};

bool shownOnScreen(const ui::View& view) {
    return view.isEffectivelyVisible();
}

// The text fields of a form, each with the kind its row's title and placeholder name (in the
// tree's order: top to bottom on the forms read here).
std::vector<std::pair<FieldKind::Kind, std::shared_ptr<ui::TextField>>> fieldsOf(ui::View& root) {
    std::vector<std::pair<FieldKind::Kind, std::shared_ptr<ui::TextField>>> fields;
    for (const auto& field : ui::test::findViews<ui::TextField>(root))
        if (shownOnScreen(*field))
            fields.emplace_back(FieldKind::of(*field), field);
    return fields;
}

std::string fieldName(const ui::TextField& field) {
    const kit::FieldLabel label = kit::fieldLabel(field);
    if (!label.rowTitle.empty())
        return label.rowTitle;
    return label.placeholder.empty() ? std::string("a field") : label.placeholder;
}

// Each field of a kind in `params`, its value under that parameter (the n-th field of a kind under
// the n-th name given for it).
std::vector<Shown> typedFields(ui::View& root,
                               const std::vector<std::pair<FieldKind::Kind, const char*>>& params) {
    std::vector<Shown> shown;
    std::map<FieldKind::Kind, std::size_t> seen;
    for (const auto& [kind, field] : fieldsOf(root)) {
        std::size_t nth = seen[kind]++;
        for (const auto& [wanted, param] : params) {
            if (wanted != kind)
                continue;
            if (nth-- != 0)
                continue;
            shown.push_back({fieldName(*field), param, field->text(),
                             FieldKind::secret(kind) ? Reading::kSecret : Reading::kAsTyped});
            break;
        }
    }
    return shown;
}

// The value a guarantee form's row shows beside its title (a picked bank, an expiry), if the row is
// in the tree.
std::optional<std::string> rowValue(ui::View& root, const std::string& title) {
    for (const auto& cell : ui::test::findViews<DateStyleViewCell>(root))
        if (cell->titleLabel().text() == title && shownOnScreen(cell->valueLabel()))
            return cell->valueLabel().text();
    return std::nullopt;
}

void addGuaranteeRows(ui::View& root, std::vector<Shown>& fields, bool expiry) {
    if (const std::optional<std::string> bank = rowValue(root, "所属银行"); bank && !bank->empty())
        fields.push_back({"所属银行", "bank", *bank, Reading::kBankName});
    if (!expiry)
        return;
    if (const std::optional<std::string> date = rowValue(root, "信用卡有效期"); date && !date->empty()) {
        fields.push_back({"信用卡有效期", "puyear", *date, Reading::kExpiryYear});
        fields.push_back({"信用卡有效期", "pumonth", *date, Reading::kExpiryMonth});
    }
}

// The number of lit faces of a row: each face up to the score shows its mood, the rest the empty face.
int litFaces(FaceGradeView& row) {
    int lit = 0;
    for (int number = 1; number <= 5; ++number) {
        const auto image = row.faceButton(number).currentImage();
        if (image && ui::test::pictureName(image->name()) != ui::test::pictureName(FaceGradeView::kEmptyFace))
            ++lit;
    }
    return lit;
}

// The label beside a face row: the one on the same line in the row's superview.
std::string faceRowLabel(FaceGradeView& row) {
    if (ui::View* parent = row.superview())
        for (const auto& label : ui::test::findViews<ui::Label>(*parent))
            if (label->superview() == parent && label->frame().origin.y == row.frame().origin.y)
                return label->text();
    return {};
}

// The verdict the marker points at: the title of the button under its middle.
std::string verdictShown(CommentGradeView& grades) {
    std::shared_ptr<ui::ImageView> marker;
    for (const auto& image : ui::test::findViews<ui::ImageView>(grades))
        if (image->superview() == &grades && image->image() &&
            ui::test::pictureName(image->image()->name()) == "comment_arrows")
            marker = image;
    if (!marker)
        return {};
    const double middle = marker->frame().origin.x + marker->frame().size.width / 2;
    for (const auto& button : ui::test::findViews<ui::Button>(grades)) {
        const ui::Rect frame = button->frame();
        if (middle < frame.origin.x || middle >= frame.origin.x + frame.size.width)
            continue;
        for (const auto& label : ui::test::findViews<ui::Label>(*button))
            for (const auto& [title, value] : kVerdicts)
                if (label->text() == title)
                    return title;
    }
    return {};
}

std::vector<Shown> commentShown(ui::View& root) {
    std::vector<Shown> fields;
    for (const auto& label : ui::test::findViews<ui::Label>(root)) {
        const std::string& text = label->text();
        if (text.rfind("入住：", 0) == 0)
            fields.push_back({"入住", "tm1", text.substr(std::string("入住：").size()), Reading::kAsTyped});
        else if (text.rfind("离店：", 0) == 0 && text.find("请选择") == std::string::npos)
            fields.push_back({"离店", "tm2", text.substr(std::string("离店：").size()), Reading::kAsTyped});
    }
    for (const auto& row : ui::test::findViews<FaceGradeView>(root)) {
        const std::string label = faceRowLabel(*row);
        for (const auto& [caption, key] : kFaceKeys)
            if (label == caption)
                fields.push_back({caption, key, std::to_string(litFaces(*row)), Reading::kFaces});
    }
    for (const auto& grades : ui::test::findViews<CommentGradeView>(root)) {
        const std::string verdict = verdictShown(*grades);
        for (const auto& [title, value] : kVerdicts)
            if (verdict == title)
                fields.push_back({"好评/中评/差评 (" + verdict + ")", "haoping", value, Reading::kAsTyped});
    }
    for (const auto& text : ui::test::findViews<ui::TextView>(root))
        if (text->isEditable())
            fields.push_back({"点评内容", "content", text->text(), Reading::kAsTyped});
    return fields;
}

std::string photoTimeOf(const std::string& dateTime) {
    char time[64];
    std::snprintf(time, sizeof time, "%f", CustomUploadView::photoTime(dateTime));
    return time;
}

FormShown photosShown(PUFirstViewController& screen) {
    FormShown form{CustomUploadView::kPath, {}, {}};
    for (int index = 0; index < static_cast<int>(screen.allArray()->size()); ++index) {
        const std::shared_ptr<CustomUploadView> tile = screen.tileAt(index);
        if (!tile || !tile->dic())
            continue;
        std::string code = "?";
        for (const auto& [caption, value] : kPhotoCategories)
            if (tile->caption().text() == caption)
                code = value;
        form.photoCategories.emplace(photoTimeOf(tile->dic()->DateTime),
                                     std::pair(code, tile->caption().text()));
    }
    return form;
}

std::string bankCode(const std::string& name) {
    const core::Value banks = BankViewController::builtInBanks();
    for (const core::Value& bank : banks.items())
        if (core::textOrEmpty(bank["name"]) == name)
            return core::textOrEmpty(bank["code"]);
    return {};
}

std::string withoutLeadingZeros(std::string number) {
    while (number.size() > 1 && number.front() == '0')
        number.erase(number.begin());
    return number;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// An id as a reply gives it: a text, or a whole number; empty for anything else.
std::string idText(const nlohmann::json& id) {
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer())
        return std::to_string(id.get<long long>());
    return {};
}

std::string textAt(const nlohmann::json& entry, const char* key) {
    return entry.is_object() && entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>()
                                                                              : std::string();
}

// The id of the guest a row shows (its name, when `name` is given, and its phone), as the member's
// newest guests reply the check reads as a list gives it: the one entry that shows so. None when no
// such reply came, or it has no such entry or more than one (the row cannot be told).
std::optional<Shown> guestIdOfRow(const std::optional<std::string>& name, const std::string& phone,
                                  const SentAsShownInvariant::Requests& requests, const std::string& row) {
    if (!requests)
        return std::nullopt;
    const std::string userid = MyLirvoObject::sharedMyLirvoObject()->snapshot().userid;
    const std::vector<booking::LoggedRequest> reads = requests(WirePaths::kGuestsRead);
    for (auto read = reads.rbegin(); read != reads.rend(); ++read) {
        std::vector<ListStateInvariant::GuestRow> rows;
        if (read->param("userid") != userid || read->status != 200 ||
            ListStateInvariant::guestsOf(*read, &rows) != ListStateInvariant::Read::kTaken)
            continue;
        const nlohmann::json reply = nlohmann::json::parse(read->replyBody, nullptr, false);
        std::vector<std::string> ids;
        for (const nlohmann::json& entry : reply["result"])
            if ((!name || textAt(entry, "name") == *name) && textAt(entry, "phone") == phone)
                ids.push_back(idText(entry["id"]));
        if (ids.size() != 1 || ids.front().empty())
            return std::nullopt;
        return Shown{row + " (" + (name ? *name + " " : std::string()) + phone + ", the guest of id " +
                         ids.front() + " in the list read by request " + std::to_string(read->sequence) + ")",
                     "gid", ids.front(), Reading::kEntryId};
    }
    return std::nullopt;
}

// The control a `tap [action]` step presses: the front-most one on show with that action.
std::shared_ptr<ui::Control> frontMostControl(const std::string& action) {
    const std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return nullptr;
    const std::vector<std::shared_ptr<ui::Control>> controls = ui::test::findViews<ui::Control>(*window);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if (!(*it)->isEffectivelyVisible())
            continue;
        const std::vector<std::string> actions =
            (*it)->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (std::find(actions.begin(), actions.end(), action) != actions.end())
            return *it;
    }
    return nullptr;
}

// The name and phone the user centre's row of a pressed button shows beside it (its labels left to
// right); none when the step presses no such button.
std::optional<std::pair<std::string, std::string>> guestRowPressed(const std::string& line,
                                                                   const std::string& action) {
    if (line != "tap [" + action + "]")
        return std::nullopt;
    const std::shared_ptr<ui::Control> pressed = frontMostControl(action);
    if (!pressed || !pressed->superview())
        return std::nullopt;
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (const auto& label : ui::test::findViews<ui::Label>(*pressed->superview()))
        if (label->superview() == pressed->superview() && shownOnScreen(*label))
            labels.push_back(label);
    std::sort(labels.begin(), labels.end(),
              [](const auto& a, const auto& b) { return a->frame().origin.x < b->frame().origin.x; });
    if (labels.size() < 2)
        return std::nullopt;
    return std::pair(labels[0]->text(), labels[1]->text());
}

// The picker's row whose "确定" (its done button) the step `line` presses: the row holding the view
// the step's touch lands on, when that is the done button or inside it; none for any other step.
std::shared_ptr<CustomerCell> doneRowPressed(CustomerViewController& picker, const std::string& line) {
    const std::optional<ui::Point> touch = ScreenBefore::touchOf(line);
    const std::shared_ptr<ui::View> touched = touch ? ui::test::hitTestScreen(*touch) : nullptr;
    if (!touched)
        return nullptr;
    for (const auto& cell : ui::test::findViews<CustomerCell>(picker.customerTableView()))
        for (const ui::View* at = touched.get(); at != nullptr; at = at->superview())
            if (at == &cell->doneButton())
                return cell;
    return nullptr;
}

// The picker's one row open for a new name that shows the phone; none when no row or several do.
std::shared_ptr<CustomerCell> openRowOfPhone(CustomerViewController& picker, const std::string& phone) {
    std::shared_ptr<CustomerCell> found;
    for (const auto& cell : ui::test::findViews<CustomerCell>(picker.customerTableView())) {
        if (!cell->valueTextField().isEnabled() || !shownOnScreen(cell->valueTextField()) ||
            cell->phoneLabel().text() != phone)
            continue;
        if (found)
            return nullptr;
        found = cell;
    }
    return found;
}

// The order a stay's comment form is for, which no row shows: the one the member's comment list pages
// the stand-in logged give the hotel and the check-in day the form shows (none judged when they give
// none or several).
std::optional<std::string> commentOrderOf(const std::string& hotel, const std::string& checkIn,
                                          const SentAsShownInvariant::Requests& requests) {
    if (!requests || hotel.empty())
        return std::nullopt;
    std::vector<std::string> ids;
    for (const booking::LoggedRequest& page : requests(WirePaths::kCommentList)) {
        const nlohmann::json reply = nlohmann::json::parse(page.replyBody, nullptr, false);
        if (!reply.is_object() || !reply.contains("result") || !reply["result"].is_object() ||
            !reply["result"].contains("lists") || !reply["result"]["lists"].is_array())
            continue;
        for (const nlohmann::json& entry : reply["result"]["lists"])
            if (textAt(entry, "hotelname") == hotel &&
                (checkIn.empty() || textAt(entry, "rztm1") == checkIn) && entry.contains("orderid"))
                ids.push_back(idText(entry["orderid"]));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() != 1 || ids.front().empty())
        return std::nullopt;
    return ids.front();
}

// The order number an order's detail shows beside its caption; none when that row is not on show.
std::optional<std::string> orderIdOnShow(ui::View& root) {
    const std::string caption = "订单ID：";
    for (const std::string& text : ui::test::visibleTexts(root))
        if (text.rfind(caption, 0) == 0 && text.size() > caption.size())
            return text.substr(caption.size());
    return std::nullopt;
}

// The ids ("id") the order list's pages and the order reads the stand-in logged give the record of
// order `orderid` (a record that names none left out).
std::vector<std::string> recordIdsOfOrder(const std::string& orderid,
                                          const SentAsShownInvariant::Requests& requests) {
    std::vector<std::string> ids;
    if (!requests)
        return ids;
    const auto take = [&](const nlohmann::json& record) {
        if (record.is_object() && record.contains("orderid") && idText(record["orderid"]) == orderid &&
            record.contains("id"))
            ids.push_back(idText(record["id"]));
    };
    for (const booking::LoggedRequest& page : requests(WirePaths::kOrderList)) {
        const nlohmann::json reply = nlohmann::json::parse(page.replyBody, nullptr, false);
        if (reply.is_object() && reply.contains("result") && reply["result"].is_object() &&
            reply["result"].contains("orders") && reply["result"]["orders"].is_array())
            for (const nlohmann::json& record : reply["result"]["orders"])
                take(record);
    }
    for (const booking::LoggedRequest& read : requests(WirePaths::kOrderRead)) {
        const nlohmann::json reply = nlohmann::json::parse(read.replyBody, nullptr, false);
        if (reply.is_object() && reply.contains("result"))
            take(reply["result"]);
    }
    return ids;
}

} // namespace

template <typename Screen> Screen* screenOf(const SentAsShownInvariant::OnShow& onShow) {
    return onShow.screen.isViewLoaded() ? dynamic_cast<Screen*>(&onShow.screen) : nullptr;
}

std::vector<FormShown> SentAsShownInvariant::registerForm(const OnShow& onShow) {
    using K = FieldKind;
    if (!screenOf<RegisterViewController>(onShow))
        return {};
    return {{RegisterViewController::kOutcomes.path,
             typedFields(*onShow.screen.view(), {{K::Mobile, "mobile"},
                                                 {K::MemberMobile, "mobile"},
                                                 {K::Password, "password"},
                                                 {K::Password, "repassword"}}),
             {}}};
}

std::vector<FormShown> SentAsShownInvariant::pickerAdd(const OnShow& onShow) {
    CustomerViewController* picker = screenOf<CustomerViewController>(onShow);
    if (!picker)
        return {};
    if (ui::TextField* name = picker->customerLabel(); name && shownOnScreen(*name))
        return {{CustomerViewController::kAddOutcomes.path, {{"姓名", "name", name->text()}}, {}}};
    return {};
}

std::vector<FormShown> SentAsShownInvariant::pickerRename(const OnShow& onShow) {
    CustomerViewController* picker = screenOf<CustomerViewController>(onShow);
    if (!picker)
        return {};
    // Several rows may be open, each holding the name typed in it. The new name goes out from the
    // row whose "确定" the step presses; the yes to the question asked before it goes out sends the
    // row whose "确定" was pressed last.
    std::shared_ptr<CustomerCell> cell = doneRowPressed(*picker, onShow.line);
    if (!cell && onShow.renamePressed && onShow.renamePressed->picker.lock().get() == picker)
        cell = openRowOfPhone(*picker, onShow.renamePressed->phone);
    if (!cell || !shownOnScreen(cell->valueTextField()))
        return {};
    FormShown rename{CustomerViewController::kModifyOutcomes.path, {}, {}};
    rename.fields.push_back({"姓名 (the row being renamed)", "newname", cell->valueTextField().text()});
    const std::string phone = cell->phoneLabel().text();
    if (!phone.empty() && shownOnScreen(cell->phoneLabel()))
        rename.fields.push_back({"the row's phone", "mobile", phone});
    // The guest renamed: the row's place among the guests, as the name it showed before the
    // edit is gone from it, is told by its phone alone when no other guest has that phone.
    if (std::optional<Shown> id = guestIdOfRow({}, phone, onShow.requests, "the row being renamed"))
        rename.fields.push_back(*id);
    return {rename};
}

std::vector<FormShown> SentAsShownInvariant::pickerDelete(const OnShow& onShow) {
    CustomerViewController* picker = screenOf<CustomerViewController>(onShow);
    if (!picker)
        return {};
    const std::optional<ui::IndexPath> swiped = picker->customerTableView().deleteConfirmationRow();
    if (!swiped)
        return {};
    for (const auto& cell : ui::test::findViews<CustomerCell>(picker->customerTableView())) {
        if (picker->customerTableView().indexPathForCell(*cell) != swiped)
            continue;
        if (std::optional<Shown> id = guestIdOfRow(cell->valueTextField().text(), cell->phoneLabel().text(),
                                                   onShow.requests, "the row swiped"))
            return {{CustomerViewController::kDeleteOutcomes.path, {*id}, {}}};
    }
    return {};
}

std::vector<FormShown> SentAsShownInvariant::guestEditForm(const OnShow& onShow) {
    using K = FieldKind;
    if (!screenOf<ModifPeopleViewController>(onShow))
        return {};
    FormShown form{ModifPeopleViewController::kOutcomes.path,
                   typedFields(*onShow.screen.view(), {{K::Name, "newname"}, {K::Mobile, "mobile"}}),
                   {}};
    // The guest changed: the one the row whose edit button opened the form showed.
    for (const OpenedFrom& opened : onShow.opened)
        if (opened.form.lock().get() == &onShow.screen)
            if (std::optional<Shown> id = guestIdOfRow(opened.name, opened.phone, onShow.requests,
                                                       "the row whose edit button opened the form"))
                form.fields.push_back(*id);
    return {form};
}

std::vector<FormShown> SentAsShownInvariant::guestAddForm(const OnShow& onShow) {
    using K = FieldKind;
    if (!screenOf<AddPeopleViewController>(onShow))
        return {};
    return {{AddPeopleViewController::kOutcomes.path,
             typedFields(*onShow.screen.view(), {{K::Name, "name"}, {K::Mobile, "mobile"}}),
             {}}};
}

std::vector<FormShown> SentAsShownInvariant::userCentreDelete(const OnShow& onShow) {
    if (!screenOf<MyChangZhuPeopleViewController>(onShow))
        return {};
    // The delete button the step presses, as the step finds it (the front-most one on show), and the
    // name and phone its row shows beside it.
    const auto row = guestRowPressed(onShow.line, "btn1Action:");
    if (!row)
        return {};
    if (std::optional<Shown> id = guestIdOfRow(row->first, row->second, onShow.requests, "the row pressed"))
        return {{MyChangZhuPeopleViewController::kDeleteOutcomes.path, {*id}, {}}};
    return {};
}

std::vector<FormShown> SentAsShownInvariant::resetCodeForm(const OnShow& onShow) {
    using K = FieldKind;
    if (!screenOf<ChoosePassViewController>(onShow))
        return {};
    return {{ChoosePassViewController::kCodeOutcomes.path,
             typedFields(*onShow.screen.view(), {{K::Mobile, "mobile"}, {K::MemberMobile, "mobile"}}),
             {}}};
}

std::vector<FormShown> SentAsShownInvariant::resetForm(const OnShow& onShow) {
    using K = FieldKind;
    if (!screenOf<ChoosePassViewController>(onShow))
        return {};
    return {{ChoosePassViewController::kResetOutcomes.path,
             typedFields(*onShow.screen.view(), {{K::Mobile, "mobile"},
                                                 {K::MemberMobile, "mobile"},
                                                 {K::Code, "verifyCode"},
                                                 {K::Password, "password"},
                                                 {K::Password, "repassword"}}),
             {}}};
}

std::vector<FormShown> SentAsShownInvariant::feedbackForm(const OnShow& onShow) {
    using K = FieldKind;
    FeedBackViewController* feedback = screenOf<FeedBackViewController>(onShow);
    if (!feedback)
        return {};
    // (Its words go escaped once more than the wire escapes them, the mobile too.)
    FormShown form{FeedBackViewController::kOutcomes.path,
                   typedFields(*onShow.screen.view(), {{K::Mobile, "mobile"}}),
                   {}};
    for (Shown& field : form.fields)
        field.reading = Reading::kEscaped;
    form.fields.push_back({"反馈内容", "content", feedback->contentText().text(), Reading::kEscaped});
    return {form};
}

std::vector<FormShown> SentAsShownInvariant::guaranteeForms(const OnShow& onShow) {
    using K = FieldKind;
    ui::View& root = *onShow.screen.view();
    if (screenOf<AssureForm2ViewController>(onShow)) {
        FormShown form{WirePaths::kBooking, typedFields(root, {{K::CardTail, "last_four"}}), {}};
        // (The saved card's 后四位 goes as typed, any length: the service checks it.)
        for (Shown& field : form.fields)
            field.reading = Reading::kAsTyped;
        addGuaranteeRows(root, form.fields, false);
        return {form};
    }
    if (screenOf<AssureForm1ViewController>(onShow)) {
        FormShown form{WirePaths::kBooking,
                       typedFields(root, {{K::CardNumber, "pucardno"},
                                          {K::Cvv2, "pucode"},
                                          {K::Identity, "puidno"},
                                          {K::Name, "puname"}}),
                       {}};
        addGuaranteeRows(root, form.fields, true);
        return {form};
    }
    return {};
}

std::vector<FormShown> SentAsShownInvariant::commentForm(const OnShow& onShow) {
    MyCommentFormViewController* comment = screenOf<MyCommentFormViewController>(onShow);
    if (!comment)
        return {};
    FormShown form{MyCommentFormViewController::kOutcomes.path, commentShown(*onShow.screen.view()), {}};
    // The stay it is for, which no row shows: its hotel and check-in day found in the comment list.
    const std::string hotel =
        shownOnScreen(comment->titleLabel()) ? comment->titleLabel().text() : std::string();
    std::string checkIn;
    for (const Shown& field : form.fields)
        if (field.param == "tm1")
            checkIn = field.value;
    if (const std::optional<std::string> order = commentOrderOf(hotel, checkIn, onShow.requests))
        form.fields.insert(form.fields.begin(), {"the stay of " + hotel + " " + checkIn + " (order " +
                                                     *order + " in the comment list)",
                                                 "orderid", *order, Reading::kEntryId});
    return {form};
}

std::vector<FormShown> SentAsShownInvariant::photoTiles(const OnShow& onShow) {
    if (PUFirstViewController* photos = screenOf<PUFirstViewController>(onShow))
        return {photosShown(*photos)};
    return {};
}

std::vector<FormShown> SentAsShownInvariant::orderDetailCancel(const OnShow& onShow) {
    if (!screenOf<OrderDetailsViewController>(onShow))
        return {};
    if (const std::optional<std::string> id = orderIdOnShow(*onShow.screen.view()))
        return {{OrderDetailsViewController::kCancelOutcomes.path, {{"订单ID", "orderid", *id}}, {}}};
    return {};
}

std::vector<FormShown> SentAsShownInvariant::orderDetailPass(const OnShow& onShow) {
    if (!screenOf<OrderDetailsViewController>(onShow))
        return {};
    // The pass is asked for by the id ("id") of the order's record, which no row shows: the one the
    // list pages and order reads give the order whose number is on show (none judged when they give
    // none, or several).
    const std::optional<std::string> shown = orderIdOnShow(*onShow.screen.view());
    if (!shown)
        return {};
    std::vector<std::string> ids = recordIdsOfOrder(*shown, onShow.requests);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() != 1 || ids.front().empty())
        return {};
    return {{WirePaths::kPass,
             {{"订单ID " + *shown + " (its record's id " + ids.front() + ")", "orderid", ids.front(),
               Reading::kEntryId}},
             {}}};
}

std::vector<FormShown> SentAsShownInvariant::formsOnShow(const std::string& line, const Requests& requests,
                                                         const std::vector<OpenedFrom>& opened,
                                                         const std::optional<RenamePressed>& renamePressed) {
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (!screen || !screen->isViewLoaded())
        return {};
    const OnShow onShow{*screen, line, requests, opened, renamePressed};
    std::vector<FormShown> forms;
    const auto read = [&](Reader reader) {
        if (!reader)
            return;
        for (FormShown& form : reader(onShow))
            forms.push_back(std::move(form));
    };
    for (const ChangeTable& change : ChangeTables::all())
        read(change.sentAsShown);
    for (const EntryRead& entry : ChangeTables::entryReads())
        read(entry.sentAsShown);
    return forms;
}

std::optional<std::string>
SentAsShownInvariant::uncoveredChange(const std::vector<std::string>& changesSent) {
    for (const std::string& path : changesSent)
        if (!ChangeTables::covers(path))
            return "the app sent " + path +
                   " as a change, and no entry of the explorer's list of changes (ChangeTables) covers it: "
                   "nothing holds what it sends to the screen, nor what the screen tells of it";
    return std::nullopt;
}

std::optional<std::string> SentAsShownInvariant::differs(const FormShown& form,
                                                         const booking::LoggedRequest& request) {
    const std::string sent = "request " + std::to_string(request.sequence) + " (" + request.path + ")";
    for (const Shown& field : form.fields) {
        const std::string value = request.param(field.param);
        const auto broken = [&](const std::string& shown, const std::string& carried) {
            return "the form showed " + field.field + " " + shown + " and " + sent + " sent " + field.param +
                   "=" + carried;
        };
        if (!request.has(field.param)) {
            if (field.value.empty())
                continue;
            return broken(quoted(field.value), "(nothing)");
        }
        switch (field.reading) {
        case Reading::kAsTyped:
            if (value != field.value)
                return broken(quoted(field.value), quoted(value));
            break;
        case Reading::kEscaped:
            if (booking::FormFields::decode(value) != field.value)
                return broken(quoted(field.value), quoted(value));
            break;
        case Reading::kSecret:
            // Masked in the log: the mask's shape, and the stand-in's own comparison of what it took.
            if (value != booking::SecretMask::mask(field.param, field.value) ||
                !request.sentSecret(field.param, field.value))
                return broken("(a secret, " + std::to_string(field.value.size()) + " characters)",
                              "another value (logged " + quoted(value) + ")");
            break;
        case Reading::kBankName:
            if (value != bankCode(field.value))
                return broken(quoted(field.value) + " (code " + quoted(bankCode(field.value)) + ")",
                              quoted(value));
            break;
        case Reading::kExpiryYear:
        case Reading::kExpiryMonth: {
            const std::size_t dash = field.value.find('-');
            const std::string part = dash == std::string::npos               ? std::string()
                                     : field.reading == Reading::kExpiryYear ? field.value.substr(0, dash)
                                                                             : field.value.substr(dash + 1);
            if (part.empty() || withoutLeadingZeros(part) != withoutLeadingZeros(value))
                return broken(quoted(field.value), quoted(value));
            break;
        }
        case Reading::kFaces:
            if (value != field.value)
                return broken(field.value + " faces", quoted(value));
            break;
        case Reading::kEntryId:
            if (value != field.value)
                return "the screen showed " + field.field + " and " + sent + " sent " + field.param + "=" +
                       quoted(value);
            break;
        }
    }
    if (!form.photoCategories.empty() && !request.files.empty()) {
        // userid__category__orderid__time
        const std::string& name = request.files.front().fileName;
        const std::size_t first = name.find("__");
        const std::size_t second = first == std::string::npos ? first : name.find("__", first + 2);
        const std::size_t third = second == std::string::npos ? second : name.find("__", second + 2);
        if (third != std::string::npos) {
            const std::string category = name.substr(first + 2, second - first - 2);
            const auto [from, to] = form.photoCategories.equal_range(name.substr(third + 2));
            std::string shown;
            bool matches = from == to;
            for (auto it = from; it != to; ++it) {
                matches = matches || it->second.first == category;
                shown += (shown.empty() ? "" : " or ") + quoted(it->second.second) + " (code " +
                         it->second.first + ")";
            }
            if (!matches)
                return "the photo's tile showed the category " + shown + " and " + sent +
                       " sent it as category " + category + " (" + name + ")";
        }
    }
    return std::nullopt;
}

void SentAsShownInvariant::beforeStep(const std::string& line) {
    std::erase_if(m_opened, [](const OpenedFrom& opened) { return opened.form.expired(); });
    m_shown = formsOnShow(line, m_requests, m_opened, m_renamePressed);
    m_editPressed.reset();
    if (std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(kit::visibleScreen()))
        m_editPressed = guestRowPressed(line, "btn0Action:");
    if (const auto picker = std::dynamic_pointer_cast<CustomerViewController>(kit::visibleScreen());
        picker && picker->isViewLoaded())
        if (const std::shared_ptr<CustomerCell> cell = doneRowPressed(*picker, line))
            m_renamePressed = RenamePressed{picker, cell->phoneLabel().text()};
    m_loggedUpTo.clear();
    if (!m_requests)
        return;
    for (const FormShown& form : m_shown) {
        const std::vector<booking::LoggedRequest> logged = m_requests(form.path);
        m_loggedUpTo[form.path] = logged.empty() ? 0 : logged.back().sequence;
    }
}

std::optional<std::string> SentAsShownInvariant::afterStep() {
    if (m_editPressed)
        if (const std::shared_ptr<ui::ViewController> form = kit::visibleScreen();
            std::dynamic_pointer_cast<ModifPeopleViewController>(form))
            m_opened.push_back({form, m_editPressed->first, m_editPressed->second});
    m_editPressed.reset();
    if (!m_requests)
        return std::nullopt;
    if (std::optional<std::string> gap = uncoveredChange(ServiceBase::changesSent()))
        return gap;
    for (const FormShown& form : m_shown) {
        const std::size_t before = m_loggedUpTo[form.path];
        for (const booking::LoggedRequest& request : m_requests(form.path)) {
            if (request.sequence <= before)
                continue;
            if (std::optional<std::string> broken = differs(form, request))
                return broken;
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
