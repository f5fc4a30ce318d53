#include "explorer/OutcomeInvariant.h"

#include "explorer/CaptionedLabel.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderViewController.h"
#include "launcher/KitDriver.h"
#include "review/MyCommentFormViewController.h"
#include "shell/ChangeOutcomeTable.h"
#include "ui/Label.h"
#include "uitest/ViewTree.h"
#include "user/AddPeopleViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerViewController.h"
#include "user/FeedBackViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/RegisterViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lirvo::launcher {

namespace {

constexpr const char* kBookingPath = "/v20/postBook.php";

// The calls whose outcome a screen tells in an alert of its own words. (The stay photo tells its
// outcome per tile, the booking on its result screen.)
const ChangeOutcomeTable* const kAlertTables[] = {
    &RegisterViewController::kOutcomes,           &CustomerViewController::kAddOutcomes,
    &CustomerViewController::kModifyOutcomes,     &CustomerViewController::kDeleteOutcomes,
    &ModifPeopleViewController::kOutcomes,        &MyChangZhuPeopleViewController::kDeleteOutcomes,
    &ChoosePassViewController::kCodeOutcomes,     &ChoosePassViewController::kResetOutcomes,
    &AddPeopleViewController::kOutcomes,          &FeedBackViewController::kOutcomes,
    &OrderDetailsViewController::kCancelOutcomes, &MyCommentFormViewController::kOutcomes,
};

nlohmann::json bodyOf(const std::string& replyBody) {
    return nlohmann::json::parse(replyBody, nullptr, false);
}

std::string withoutBlanks(std::string text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

std::string alertKey(const ui::test::AlertInfo& alert) {
    return alert.title + "\n" + alert.message;
}

std::vector<std::string> alertKeys() {
    std::vector<std::string> keys;
    for (const ui::test::AlertInfo& alert : kit::alerts())
        keys.push_back(alertKey(alert));
    return keys;
}

const char* fateWord(OutcomeInvariant::Fate fate) {
    switch (fate) {
    case OutcomeInvariant::Fate::kSaidYes:
        return "its answer said yes";
    case OutcomeInvariant::Fate::kSaidNo:
        return "its answer said no";
    case OutcomeInvariant::Fate::kNotTaken:
        return "the service never took it";
    case OutcomeInvariant::Fate::kUntold:
        break;
    }
    return "the service took it and its answer told neither";
}

std::string described(const booking::LoggedRequest& request) {
    std::string marks;
    for (const std::string& mark : request.scriptMarks)
        marks += (marks.empty() ? "" : ", ") + mark;
    return "request " + std::to_string(request.sequence) + " (" + std::to_string(request.status) +
           (marks.empty() ? std::string() : ", " + marks) + ")";
}

} // namespace

std::optional<long long> OutcomeInvariant::isokOf(const std::string& replyBody) {
    const nlohmann::json reply = bodyOf(replyBody);
    if (!reply.is_object() || !reply.contains("isok"))
        return std::nullopt;
    const nlohmann::json& isok = reply["isok"];
    if (isok.is_number_float()) {
        const double value = isok.get<double>();
        if (value == static_cast<double>(static_cast<long long>(value)))
            return static_cast<long long>(value);
        return std::nullopt;
    }
    return wholeNumberOf(isok);
}

std::optional<long long> OutcomeInvariant::wholeNumberOf(const nlohmann::json& value) {
    if (value.is_number_integer())
        return value.get<long long>();
    if (!value.is_string())
        return std::nullopt;
    const std::string text = withoutBlanks(value.get<std::string>());
    const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    if (text.size() == digits || text.size() > 18 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

std::string OutcomeInvariant::orderIdOf(const std::string& replyBody) {
    const nlohmann::json reply = bodyOf(replyBody);
    if (!reply.is_object() || !reply.contains("result") || !reply["result"].is_object())
        return {};
    const nlohmann::json& result = reply["result"];
    if (!result.contains("order_id"))
        return {};
    const nlohmann::json& id = result["order_id"];
    if (id.is_string())
        return withoutBlanks(id.get<std::string>());
    if (id.is_number_integer())
        return std::to_string(id.get<long long>());
    // A number with a point names the order its whole digits spell, as long as it has no fraction.
    if (id.is_number_float()) {
        const double number = id.get<double>();
        if (number >= 0 && number < 9e15 && number == static_cast<double>(static_cast<long long>(number)))
            return std::to_string(static_cast<long long>(number));
    }
    return {};
}

OutcomeInvariant::Fate OutcomeInvariant::fateOf(const booking::LoggedRequest& request, bool namesAnOrder) {
    const std::optional<long long> isok = isokOf(request.replyBody);
    if (request.status == 200 && isok == 1 && (!namesAnOrder || !orderIdOf(request.replyBody).empty()))
        return Fate::kSaidYes;
    // A no the service's reply gave: a 5xx says no only with isok 0.
    if (isok && *isok != 1 && (request.status < 500 || *isok == 0) && request.status != 0)
        return Fate::kSaidNo;
    if (!request.served)
        return std::find(request.scriptMarks.begin(), request.scriptMarks.end(), "held") !=
                       request.scriptMarks.end()
                   ? Fate::kUntold // it may yet reach the service
                   : Fate::kNotTaken;
    return Fate::kUntold;
}

std::vector<booking::LoggedRequest> OutcomeInvariant::untold(const std::string& path) {
    std::vector<booking::LoggedRequest> requests =
        m_requests ? m_requests(path) : std::vector<booking::LoggedRequest>();
    const std::size_t told = m_toldUpTo[path];
    std::erase_if(requests,
                  [told](const booking::LoggedRequest& request) { return request.sequence <= told; });
    if (!requests.empty())
        m_toldUpTo[path] = requests.back().sequence;
    return requests;
}

void OutcomeInvariant::beforeStep() {
    m_alertsBefore = alertKeys();
}

std::optional<std::string> OutcomeInvariant::afterStep() {
    if (!m_requests)
        return std::nullopt;
    if (std::optional<std::string> broken = checkBookingResult())
        return broken;
    return checkAlerts();
}

std::optional<std::string> OutcomeInvariant::checkBookingResult() {
    const auto screen = std::dynamic_pointer_cast<OrderViewController>(kit::visibleScreen());
    if (!screen || !screen->isViewLoaded())
        return std::nullopt;
    std::erase_if(m_resultsChecked, [](const auto& checked) { return checked.expired(); });
    if (std::any_of(m_resultsChecked.begin(), m_resultsChecked.end(),
                    [&screen](const auto& checked) { return checked.lock() == screen; }))
        return std::nullopt;
    m_resultsChecked.push_back(screen);
    const std::optional<std::string> shownId =
        captionedLabel::textBeside(ui::test::findViews<ui::Label>(*screen->view()), "订单ID:");
    const std::vector<std::string> texts = ui::test::visibleTexts(*screen->view());
    const bool refusal =
        std::find(texts.begin(), texts.end(), OrderViewController::kFailureTitle) != texts.end();
    const std::vector<booking::LoggedRequest> bookings = untold(kBookingPath);
    // The result screen comes only after a yes (its order) or a no (its reason).
    if (!shownId && !refusal)
        return "the result screen shows neither an order nor a refusal";
    if (shownId) {
        const std::string id = withoutBlanks(*shownId);
        if (id.empty())
            return "the result screen says the order was booked and shows no 订单ID";
        for (auto it = bookings.rbegin(); it != bookings.rend(); ++it) {
            if (fateOf(*it, true) == Fate::kSaidYes && orderIdOf(it->replyBody) == id)
                return std::nullopt;
        }
        std::string seen = bookings.empty() ? std::string("none reached the service") : std::string();
        for (const booking::LoggedRequest& request : bookings)
            seen += (seen.empty() ? "" : "; ") + described(request) + ": " + fateWord(fateOf(request, true));
        return "the result screen says the order " + id +
               " was booked and no booking answer said yes naming it (" + seen + ")";
    }
    if (bookings.empty())
        return std::nullopt;
    const booking::LoggedRequest& last = bookings.back();
    const Fate fate = fateOf(last, true);
    if (fate == Fate::kSaidNo || fate == Fate::kNotTaken)
        return std::nullopt;
    return std::string("the result screen says the booking failed and ") + fateWord(fate) + " (" +
           described(last) + ")";
}

std::optional<std::string> OutcomeInvariant::checkAlerts() {
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    for (const ui::test::AlertInfo& alert : alerts) {
        if (std::find(m_alertsBefore.begin(), m_alertsBefore.end(), alertKey(alert)) != m_alertsBefore.end())
            continue;
        for (const ChangeOutcomeTable* table : kAlertTables) {
            const auto says = [&](const char* text) {
                return text && (alert.message == text || alert.title == text);
            };
            const bool done = says(table->done.text);
            const bool failed = says(table->refused.text) || says(table->notSent.text);
            if (!done && !failed)
                continue;
            const std::vector<booking::LoggedRequest> requests = untold(table->path);
            const std::string told = "「" + (alert.message.empty() ? alert.title : alert.message) + "」";
            if (done) {
                if (requests.empty())
                    return told + " says " + table->path + " was done and none of it reached the service";
                // A change the service took whose answer told neither is said done once the state
                // read again shows it.
                const bool readAgain =
                    table->unknown.then == OutcomeStep::kReadsAgain && requests.back().served;
                if (const Fate fate = fateOf(requests.back(), false);
                    fate != Fate::kSaidYes && !(fate == Fate::kUntold && readAgain))
                    return told + " says " + table->path + " was done and " + fateWord(fate) + " (" +
                           described(requests.back()) + ")";
            } else if (!requests.empty()) {
                if (const Fate fate = fateOf(requests.back(), false);
                    fate == Fate::kSaidYes || fate == Fate::kUntold)
                    return told + " says " + table->path + " failed and " + fateWord(fate) + " (" +
                           described(requests.back()) + ")";
            }
            break;
        }
    }
    m_alertsBefore = alertKeys();
    return std::nullopt;
}

} // namespace lirvo::launcher
