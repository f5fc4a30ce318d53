#include "explorer/SentAsShownInvariant.h"

#include "explorer/FieldKind.h"
#include "explorer/WirePaths.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/BankViewController.h"
#include "hotel/DateStyleViewCell.h"
#include "launcher/KitDriver.h"
#include "review/CommentGradeView.h"
#include "review/CustomUploadView.h"
#include "review/FaceGradeView.h"
#include "review/MyCommentFormViewController.h"
#include "review/PUFirstViewController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "uitest/ViewTree.h"
#include "user/AddPeopleViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerCell.h"
#include "user/CustomerViewController.h"
#include "user/FeedBackViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/RegisterViewController.h"

#include "core/ValueText.h"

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

// The picker: its add row's name; the row whose name is being edited, its name and the phone it shows.
std::vector<FormShown> pickerShown(CustomerViewController& picker) {
    std::vector<FormShown> forms;
    if (ui::TextField* name = picker.customerLabel(); name && shownOnScreen(*name))
        forms.push_back({CustomerViewController::kAddOutcomes.path, {{"姓名", "name", name->text()}}, {}});
    for (const auto& cell : ui::test::findViews<CustomerCell>(picker.customerTableView())) {
        if (!cell->valueTextField().isEnabled() || !shownOnScreen(cell->valueTextField()))
            continue;
        FormShown rename{CustomerViewController::kModifyOutcomes.path, {}, {}};
        rename.fields.push_back({"姓名 (the row being renamed)", "newname", cell->valueTextField().text()});
        const std::string phone = cell->phoneLabel().text();
        if (!phone.empty() && shownOnScreen(cell->phoneLabel()))
            rename.fields.push_back({"the row's phone", "mobile", phone});
        forms.push_back(std::move(rename));
        break;
    }
    return forms;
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

} // namespace

std::vector<FormShown> SentAsShownInvariant::formsOnShow() {
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (!screen || !screen->isViewLoaded())
        return {};
    ui::View& root = *screen->view();
    using K = FieldKind;
    if (dynamic_cast<AddPeopleViewController*>(screen.get()))
        return {{AddPeopleViewController::kOutcomes.path,
                 typedFields(root, {{K::Name, "name"}, {K::Mobile, "mobile"}}),
                 {}}};
    if (dynamic_cast<ModifPeopleViewController*>(screen.get()))
        return {{ModifPeopleViewController::kOutcomes.path,
                 typedFields(root, {{K::Name, "newname"}, {K::Mobile, "mobile"}}),
                 {}}};
    if (auto* picker = dynamic_cast<CustomerViewController*>(screen.get()))
        return pickerShown(*picker);
    if (dynamic_cast<RegisterViewController*>(screen.get()))
        return {{RegisterViewController::kOutcomes.path,
                 typedFields(root, {{K::Mobile, "mobile"},
                                    {K::MemberMobile, "mobile"},
                                    {K::Password, "password"},
                                    {K::Password, "repassword"}}),
                 {}}};
    if (dynamic_cast<ChoosePassViewController*>(screen.get()))
        return {{ChoosePassViewController::kCodeOutcomes.path,
                 typedFields(root, {{K::Mobile, "mobile"}, {K::MemberMobile, "mobile"}}),
                 {}},
                {ChoosePassViewController::kResetOutcomes.path,
                 typedFields(root, {{K::Mobile, "mobile"},
                                    {K::MemberMobile, "mobile"},
                                    {K::Code, "verifyCode"},
                                    {K::Password, "password"},
                                    {K::Password, "repassword"}}),
                 {}}};
    if (auto* feedback = dynamic_cast<FeedBackViewController*>(screen.get())) {
        // (Its words go escaped once more than the wire escapes them, the mobile too.)
        FormShown form{
            FeedBackViewController::kOutcomes.path, typedFields(root, {{K::Mobile, "mobile"}}), {}};
        for (Shown& field : form.fields)
            field.reading = Reading::kEscaped;
        form.fields.push_back({"反馈内容", "content", feedback->contentText().text(), Reading::kEscaped});
        return {form};
    }
    if (dynamic_cast<AssureForm2ViewController*>(screen.get())) {
        FormShown form{WirePaths::kBooking, typedFields(root, {{K::CardTail, "last_four"}}), {}};
        // (The saved card's 后四位 goes as typed, any length: the service checks it.)
        for (Shown& field : form.fields)
            field.reading = Reading::kAsTyped;
        addGuaranteeRows(root, form.fields, false);
        return {form};
    }
    if (dynamic_cast<AssureForm1ViewController*>(screen.get())) {
        FormShown form{WirePaths::kBooking,
                       typedFields(root, {{K::CardNumber, "pucardno"},
                                          {K::Cvv2, "pucode"},
                                          {K::Identity, "puidno"},
                                          {K::Name, "puname"}}),
                       {}};
        addGuaranteeRows(root, form.fields, true);
        return {form};
    }
    if (dynamic_cast<MyCommentFormViewController*>(screen.get()))
        return {{MyCommentFormViewController::kOutcomes.path, commentShown(root), {}}};
    if (auto* photos = dynamic_cast<PUFirstViewController*>(screen.get()))
        return {photosShown(*photos)};
    return {};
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

void SentAsShownInvariant::beforeStep() {
    m_shown = formsOnShow();
    m_loggedUpTo.clear();
    if (!m_requests)
        return;
    for (const FormShown& form : m_shown) {
        const std::vector<booking::LoggedRequest> logged = m_requests(form.path);
        m_loggedUpTo[form.path] = logged.empty() ? 0 : logged.back().sequence;
    }
}

std::optional<std::string> SentAsShownInvariant::afterStep() {
    if (!m_requests)
        return std::nullopt;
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
