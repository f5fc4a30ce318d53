#pragma once

#include "booking/LoggedRequest.h"

#include <nlohmann/json_fwd.hpp>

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

namespace lirvo {
struct ChangeOutcomeTable;
}

namespace lirvo::explorer {

// What a screen tells of a change it sent must be what the service did, read from the booking
// stand-in's log (its replies as they left, whether its own endpoint took the request), never
// from the app's own readers:
// - a screen that reads as done (the booking's result screen with its order, a change's own
//   "done" text) needs an answer of that call that left as a yes: status 200, isok 1 and, for a
//   booking, a non-blank order_id, the one the result screen shows;
// - a screen that reads as failed (the booking's refusal, a change's own "failed" text) needs a
//   change the service did not make: no request reached it, its endpoint never took it, or the
//   answer that left said no (a readable isok other than 1);
// - after any other answer (lost, cut, a page, a yes naming nothing) the service may have acted and
//   the user was not told: the screen may say that it may have happened, neither done nor failed.
// And what the screen does, whatever it says (or if it says nothing): the step it takes after an
// answer reached it must be the step of its outcome table's row for that answer (a yes: done's; a
// readable no: refused's; anything else once it went out: unknown's). A screen that closes where
// its row says it stays, a booking's result screen after an answer whose row says it asks first,
// a row taken off a list or an order shown cancelled after a refusal, is a break.
class OutcomeInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // What the stand-in's log says became of one request of a change.
    enum class Fate {
        kSaidYes,  // an answer left as a yes (for a booking, naming an order)
        kSaidNo,   // an answer left as a readable no
        kNotTaken, // the service's endpoint never took it, and no yes or no left
        kUntold,   // taken, and the answer that left (if any) tells neither
    };
    static Fate fateOf(const booking::LoggedRequest& request, bool namesAnOrder);
    // Whether the stand-in held the request: its answer may have come after the app gave up on it.
    static bool heldAtTheService(const booking::LoggedRequest& request);
    // A reply body's isok, read as this check reads it: a whole number, or the text of one (blanks
    // around it allowed); none for anything else.
    static std::optional<long long> isokOf(const std::string& replyBody);
    // A whole number, or the text of one (blanks around it allowed); none for anything else.
    static std::optional<long long> wholeNumberOf(const nlohmann::json& value);
    // A reply body's result.order_id as text, blanks taken off; empty when there is none.
    static std::string orderIdOf(const std::string& replyBody);

    // Before a step: the alerts on show (only one new after the step is read), the screen the step
    // presses on, and what the step does.
    void beforeStep(const std::string& line);
    // After a step: why what the screen tells of a change is not what the service did, if so.
    std::optional<std::string> afterStep();

private:
    std::optional<std::string> checkBookingResult();
    std::optional<std::string> checkAlerts();
    // Alerts on show together: a change's done text beside its failed, not-sent, unknown or not-there
    // text for the same request (no request of that call went out between them).
    std::optional<std::string> checkAlertsTogether();
    // Whether the guests read after a delete whose answer told neither shows the guest gone: a list
    // whose every guest carries an id, none of them the id it sent.
    bool guestsReadShowsIt(const booking::LoggedRequest& change) const;
    // The step each screen took after an answer of a change it sent reached it.
    std::optional<std::string> checkSteps();
    // The requests of `path` logged since the screen last told an outcome of that call.
    std::vector<booking::LoggedRequest> untold(const std::string& path);
    // A screen's step where nothing of its call reached the service: its row (not sent) says it stays.
    std::optional<std::string> checkNothingSent(const ChangeOutcomeTable& table,
                                                const std::shared_ptr<ui::ViewController>& before);
    // Each stay photo's tile, by the fate of its own upload: done only after a yes that reached the
    // app, refused after a no, may be stored after anything else that went out whole.
    std::optional<std::string> checkPhotoTiles();
    // The pass library's add view shows only after a reply that is the order's pass (or with the
    // order's pass stored before and none asked for), and the stored pass changes only to such a reply.
    std::optional<std::string> checkPass();

    Requests m_requests;
    std::vector<std::string> m_alertsBefore;
    // Each alert on show (by title and message) with, by the call whose table words it, the log's
    // last request of that call when it came up.
    std::map<std::string, std::map<std::string, std::size_t>> m_alertRequests;
    // The result screens checked (each is read once, as it arrives: one come back to is not told anew).
    std::vector<std::weak_ptr<ui::ViewController>> m_resultsChecked;
    // By path: the log's sequence of the last request whose outcome a screen told.
    std::map<std::string, std::size_t> m_toldUpTo;

    // The step a screen took after an answer, judged against its row: a screen that sent a change
    // and whose answer's alert is up (its button may close it), until the alert goes.
    struct Awaiting {
        std::weak_ptr<ui::ViewController> screen;
        const ChangeOutcomeTable* table{nullptr};
        bool closesToReadAgain{false}; // a guest's form: its read again is on the list it goes back to
        std::size_t sequence{0};
        Fate fate{Fate::kUntold};
        bool closesAnyway{false}; // a reset code refused by another no than 0: the number may ask no more
        bool nothingSent{false};  // none of it reached the service: judged by its not-sent row
    };
    std::vector<Awaiting> m_awaiting;
    std::weak_ptr<ui::ViewController> m_screenBefore;
    std::string m_lineBefore;
    int m_rowsBefore{-1};       // the guest rows on show before the step (a guest list on show)
    bool m_cancelBefore{false}; // an order detail's cancel button on show before the step
    std::string m_stateBefore;  // and the order's state it showed
    std::string m_codeBefore;   // the reset code button's title before the step (a code screen on show)
    // By path: the log's sequence of the last request whose step was judged.
    std::map<std::string, std::size_t> m_judgedUpTo;
    // The stay-photo screens met (their tiles are judged while they live, covered or not), and by
    // photo the log's sequence of its last upload judged.
    std::vector<std::weak_ptr<ui::ViewController>> m_photoScreens;
    std::vector<std::pair<std::weak_ptr<const void>, std::size_t>> m_photosJudged;
    // The pass files stored before the step, by name, and how many add views the library had shown.
    std::map<std::string, std::string> m_passFilesBefore;
    std::size_t m_passViewsBefore{0};
};

} // namespace lirvo::explorer
