#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    // The calls the form on show sends and what it shows for each; none off such a form.
    static std::vector<FormShown> formsOnShow();
    // How `request` differs from what the form showed, if it does.
    static std::optional<std::string> differs(const FormShown& form, const booking::LoggedRequest& request);

    // Before a step: what the form on show holds, and how far the log went.
    void beforeStep();
    // After a step: the first request it sent that carries another value than its form showed.
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    std::vector<FormShown> m_shown;
    std::map<std::string, std::size_t> m_loggedUpTo;
};

} // namespace lirvo::explorer
