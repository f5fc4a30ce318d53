#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo::explorer {

// A form that changes the service sends what it shows: before each step the values the form on show
// holds are read off the view tree as a user reads them (each field by its row's title and
// placeholder, a face row by the label beside it, a picked bank or expiry by its row, a photo's
// category by its tile's caption), never from the screen's controller; after the step, every request
// of that form's call the stand-in logged in the step is compared with them, parameter by parameter,
// as typed. A difference names the field, the value shown and the value sent.
// Secrets the stand-in's log masks (a card number past its last four, a security code, an identity
// number, a reset code) are compared in their masked form, and through the stand-in's own
// comparison of the value it took (`booking::LoggedRequest::sentSecret`).
// An id no row shows (a guest's, an order's) is the id of the entry at the pressed row's place: the
// row's shown fields found in the list reply the stand-in logged, read here on its own terms; the
// order a cancel or a pass download names is the 订单ID on show. Each changing call's reader is named
// by its entry of `ChangeTables`, and a request of a path the app marked as a change that no entry
// there covers breaks as a gap of this check.
class SentAsShownInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // How a shown value is carried in its parameter.
    enum class Reading {
        kAsTyped,     // the same text
        kEscaped,     // the same text, percent-escaped once more (the feedback's words)
        kSecret,      // a secret: masked in the log, compared by the stand-in
        kBankName,    // a bank's name on show, its code sent
        kExpiryYear,  // "YYYY-M" on show: its year sent
        kExpiryMonth, // its month sent (two digits or one, the same number)
        kFaces,       // a row of faces: the number of faces lit sent
        kEntryId,     // an id no row shows: the id the list reply gives the entry the pressed row shows
    };
    // One value a form shows and the parameter that carries it.
    struct Shown {
        std::string field; // as the user reads it: the row's title or the field's placeholder
        std::string param;
        std::string value;
        Reading reading{Reading::kAsTyped};
    };
    // What the form on show sends with one call.
    struct FormShown {
        std::string path;
        std::vector<Shown> fields;
        // A stay photo's uploads: by the photo's time in the upload's file name, the category's code
        // and caption of each tile of that time (two photos taken at one time are told apart only
        // by their categories).
        std::multimap<std::string, std::pair<std::string, std::string>> photoCategories;
    };
    // What a reader of a form sees: the screen on show, the step about to be taken on it, and the
    // stand-in's log (the list replies an id is mapped through).
    // A guest's edit form, and the name and phone the row whose edit button opened it showed.
    struct OpenedFrom {
        std::weak_ptr<ui::ViewController> form;
        std::string name;
        std::string phone;
    };
    // The booking form's guest picker and the phone of its row whose "确定" a step pressed last.
    struct RenamePressed {
        std::weak_ptr<ui::ViewController> picker;
        std::string phone;
    };
    struct OnShow {
        ui::ViewController& screen;
        const std::string& line;
        const Requests& requests;
        const std::vector<OpenedFrom>& opened;
        const std::optional<RenamePressed>& renamePressed;
    };
    // What the screen on show sends with one call (nothing off that call's screens).
    using Reader = std::vector<FormShown> (*)(const OnShow& onShow);
    // The readers, each of one call's screens (`ChangeTables` names each call's).
    static std::vector<FormShown> registerForm(const OnShow& onShow);
    static std::vector<FormShown> pickerAdd(const OnShow& onShow);
    static std::vector<FormShown> pickerRename(const OnShow& onShow);
    static std::vector<FormShown> pickerDelete(const OnShow& onShow);
    static std::vector<FormShown> guestEditForm(const OnShow& onShow);
    static std::vector<FormShown> guestAddForm(const OnShow& onShow);
    static std::vector<FormShown> userCentreDelete(const OnShow& onShow);
    static std::vector<FormShown> resetCodeForm(const OnShow& onShow);
    static std::vector<FormShown> resetForm(const OnShow& onShow);
    static std::vector<FormShown> feedbackForm(const OnShow& onShow);
    static std::vector<FormShown> guaranteeForms(const OnShow& onShow);
    static std::vector<FormShown> commentForm(const OnShow& onShow);
    static std::vector<FormShown> photoTiles(const OnShow& onShow);
    static std::vector<FormShown> orderDetailCancel(const OnShow& onShow);
    static std::vector<FormShown> orderDetailPass(const OnShow& onShow);

    // The calls the form on show sends and what it shows for each; none off such a form. `line` is
    // the step about to be taken (the pressed row of a delete, the row whose "确定" it presses).
    static std::vector<FormShown> formsOnShow(const std::string& line = {}, const Requests& requests = {},
                                              const std::vector<OpenedFrom>& opened = {},
                                              const std::optional<RenamePressed>& renamePressed = {});
    // How `request` differs from what the form showed, if it does.
    static std::optional<std::string> differs(const FormShown& form, const booking::LoggedRequest& request);

    // Before a step: what the form on show holds, and how far the log went.
    void beforeStep(const std::string& line = {});
    // After a step: the first request it sent that carries another value than its form showed.
    std::optional<std::string> afterStep();

    // A request of a path the app marked as a change that no entry of `ChangeTables` covers, named.
    static std::optional<std::string> uncoveredChange(const std::vector<std::string>& changesSent);

private:
    Requests m_requests;
    std::vector<FormShown> m_shown;
    std::map<std::string, std::size_t> m_loggedUpTo;
    // The guest edit forms opened in the walk, by the row each was opened from; and the row whose edit
    // button the step presses.
    std::vector<OpenedFrom> m_opened;
    std::optional<std::pair<std::string, std::string>> m_editPressed;
    // The picker's row whose "确定" a step pressed last: a question's yes sends that row's new name.
    std::optional<RenamePressed> m_renamePressed;
};

} // namespace lirvo::explorer
