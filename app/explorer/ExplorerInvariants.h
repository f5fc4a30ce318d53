#pragma once

#include "explorer/CommentListInvariant.h"
#include "explorer/FavouritesInvariant.h"
#include "explorer/HistoryDetailInvariant.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/PriceInvariant.h"

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class TableView;
class ViewController;
} // namespace ui
namespace map {
class MapView;
}
namespace lirvo {
class HotelListViewController;
}

namespace lirvo::launcher {

// What must hold after every step of a walk over the app, read off the
// screen, the home folder, the app's log and the step's printed lines. Each
// check names itself when it breaks.
class ExplorerInvariants final {
public:
    // The longest time-out of a request the app makes (seconds of the app's clock).
    static constexpr double kLongestTimeOutSeconds = 60;

    struct Broken {
        std::string invariant; // "spinner", "leave", "alert", "tab-bar", "rows", "text", "secret", "session",
                               // "sent-once", "booking", "outcome", "price", "detail", "state"
        std::string detail;
    };

    // What became of a request of the hotel search: the list took it as its own, it failed, or it
    // waits at the service, held, for an answer still to come.
    enum class Search { kTaken, kFailed, kHeld };

    // What one step left behind, as the walker saw it.
    struct StepFacts {
        std::string line;    // the command
        std::string printed; // the launcher's lines for the step (request dump included)
        bool requestsInFlight{false};
        // A GET asked and not sent yet: it waits out the busy hold, its screen cleared for it.
        bool getsWaiting{false};
        bool appRunning{true};
        bool inBackground{false};
        // A rule of the service's script was in force, or a path held, when the step began.
        bool faultArmed{false};
    };

    ExplorerInvariants();

    // The requests of a path the booking stand-in logged, its replies as they left (after any
    // rewrite): the checks compare what the screen shows with what the service actually said.
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests);
    // What the stand-in holds now (a member's guests, an order's state): the lists on show are
    // compared with it.
    void setHoldings(ListStateInvariant::Holdings holdings) { m_listState.setHoldings(std::move(holdings)); }
    // What the stand-in lists of a member's stays now: "my comments" on show is compared with it.
    void setCommentHoldings(CommentListInvariant::Holdings holdings) {
        m_commentList.setHoldings(std::move(holdings));
    }

    // Before a step runs: the rows of the list on show (a further page may follow).
    void beforeStep(const std::string& line);
    // After a step: the first invariant it broke, if any.
    std::optional<Broken> afterStep(const StepFacts& facts);

    // A text typed into a password, card, CVV2 or identity field: it must show
    // up nowhere outside its masked forms.
    void addSecret(const std::string& secret);
    // A text typed into the field being edited: one typed into a secure field must print
    // masked wherever the step's lines show it, unless it went into a plain field too.
    void noteTyped(const std::string& text, bool secureField);
    // The loading overlays and spinning indicators on show.
    static std::vector<std::string> loadingShown();
    // Whether a field of that placeholder takes a secret (a card number, a CVV2, an identity number, a
    // password).
    static bool secretPlaceholder(const std::string& placeholder);

private:
    std::optional<Broken> checkSpinner(const StepFacts& facts);
    std::optional<Broken> checkLeaving();
    std::optional<Broken> checkTabBar();
    std::optional<Broken> checkRows(const StepFacts& facts);
    // What became of a request of the hotel search (its line as printed, its fields).
    Search searchOutcome(const std::string& line, const std::string& fields, std::size_t* sequence);
    // Held page 1s whose answer came meanwhile (a release): a list takes the newest it asked for.
    void takeReleasedFirstPages();
    std::optional<Broken> checkTexts();
    std::optional<Broken> checkNumbers(const std::vector<std::string>& texts) const;
    std::optional<Broken> checkSecrets(const StepFacts& facts);
    std::optional<Broken> checkSession(const StepFacts& facts);
    std::optional<Broken> checkSentOnce(const StepFacts& facts);
    // Whether the last login the service was asked for failed (refused, a fault, no answer).
    bool lastLoginFailed() const;
    std::optional<Broken> checkBooking(const StepFacts& facts);
    std::optional<Broken> checkWayOut(const StepFacts& facts);
    std::optional<Broken> checkAlertRepeat(const StepFacts& facts);

    // The front-most list on show and how many rows it holds; the map on show and its pins.
    std::weak_ptr<ui::TableView> m_listBefore;
    int m_rowsBefore{-1};
    std::weak_ptr<map::MapView> m_mapBefore;
    int m_pinsBefore{-1};
    const void* m_screenBefore{nullptr};
    // The step leaves (back, drag-back, the back control tapped), and what showed before it.
    bool m_leaving{false};
    std::vector<const void*> m_chainBefore;
    std::string m_dumpBefore; // the whole window tree, before a leaving step
    // The alert on show before the step, and how often in a row pressing its button brought it back.
    std::string m_alertBefore;
    std::weak_ptr<HotelListViewController> m_alertListBefore; // the list whose alert was up
    int m_alertReturns{0};
    std::vector<std::string> m_secureSecrets;
    std::vector<std::string> m_plainTyped;
    PriceInvariant m_price;
    OutcomeInvariant m_outcome;
    HistoryDetailInvariant m_historyDetail;
    ListStateInvariant m_listState;
    CommentListInvariant m_commentList;
    FavouritesInvariant m_favourites;
    // The last query each list call answered ("GET /v20/search.php" -> its fields but the page).
    std::map<std::string, std::string> m_lastQueries;
    // The query of the last page 1 of the hotel search that was answered (its page left out), by
    // the screen on show when it was (compared only, never followed).
    std::map<const void*, std::pair<std::weak_ptr<ui::ViewController>, std::string>> m_firstPageQueries;
    // The page 1s of the hotel search held at the service, by the log's sequence, with their query and
    // the screen that asked; and the log's sequence of the last search matched to a printed line.
    struct HeldFirstPage {
        std::size_t sequence{0};
        std::string query;
        const void* screen{nullptr};
    };
    std::vector<HeldFirstPage> m_heldFirstPages;
    std::size_t m_searchesSeen{0};
    // Since when (the app's clock) a loading indicator has been on show with nothing in flight.
    std::optional<double> m_spinnerSince;
    bool m_requestsInFlight{false}; // after the step being checked
    // The screen on show after the last step (compared only, never followed).
    const void* m_lastScreen{nullptr};
    std::vector<std::string> m_secrets;
    // The hotel list on show and its sort bar (each button's tag, the selected ones in brackets).
    static std::pair<std::weak_ptr<ui::ViewController>, std::string> sortBarOnShow();
    std::pair<std::weak_ptr<ui::ViewController>, std::string> m_sortBarBefore;
    // What the screen showed before the step (the form a booking was sent from).
    std::vector<std::string> m_textsBefore;
    Requests m_requests;
    // The member signed in after the last step checked; the step touches the logout item; after a
    // relaunch, the session's fate waits for the start-up login's outcome (a login tried meanwhile).
    bool m_signedIn{false};
    bool m_logsOut{false};
    bool m_sessionPending{false};
    bool m_loginTried{false};
    // The calls a press sent that changes the service's state, each until its reply (or failure)
    // has reached the app and an alert, another screen or a read of what it changes has followed
    // (the screen it was sent from; the call that reads its state again, if any).
    struct Pressed {
        std::string request;
        const void* screen{nullptr};
        bool answered{false};
        const char* readAgain{nullptr};
        bool held{false};          // the stand-in held it when it came
        bool stateRead{false};     // what it changes was read again after its reply
        const char* told{nullptr}; // a text on its screen that tells its outcome
        std::size_t step{0};       // the step that sent it
        bool readHeld{false};      // that read held at the service: it counts once let go
        bool readWhileHeld{false}; // read in a later step while the service held it: counts once
                                   // the app no longer waits for it (it gave up on it)
    };
    std::vector<Pressed> m_pressed;
    std::size_t m_sentOnceSteps{0};
    bool m_inFlightBefore{false}; // a request was in flight after the step before

public:
    // The app's log lines, filled by the log's sink (any thread; it may outlive the walk).
    struct Log {
        std::mutex lock;
        std::vector<std::string> lines;
        void append(const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
        }
    };
    std::shared_ptr<Log> log() const { return m_log; }

private:
    std::shared_ptr<Log> m_log;
};

} // namespace lirvo::launcher
