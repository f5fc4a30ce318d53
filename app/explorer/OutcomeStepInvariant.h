#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/ChangeFate.h"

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

// What a screen does after an answer of a change it sent reached it, whatever it says (or if it
// says nothing): the step of its outcome table's row for that answer (a yes: done's; a readable no:
// refused's; anything else once it went out: unknown's; none of it reaching the service: not
// sent's). A screen that closes where its row says it stays, a row taken off a list, a code button
// counting down or an order shown cancelled where the row says the screen stays, is a break.
class OutcomeStepInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // Before a step: the step's line, the screen it presses on and the alerts on show (by
    // `AlertOutcomeInvariant::alertKey`); what the screen shows of guests, an order and a code.
    void beforeStep(const std::string& line, const std::shared_ptr<ui::ViewController>& screenBefore,
                    const std::vector<std::string>& alertsBefore);
    // After a step: why the step a screen took is not its row's, if so.
    std::optional<std::string> afterStep();

private:
    // A screen's step where nothing of its call reached the service: its row (not sent) says it stays.
    std::optional<std::string> checkNothingSent(const ChangeOutcomeTable& table,
                                                const std::shared_ptr<ui::ViewController>& before);

    Requests m_requests;
    std::vector<std::string> m_alertsBefore;

    // The step a screen took after an answer, judged against its row: a screen that sent a change
    // and whose answer's alert is up (its button may close it), until the alert goes.
    struct Awaiting {
        std::weak_ptr<ui::ViewController> screen;
        const ChangeOutcomeTable* table{nullptr};
        bool closesToReadAgain{false}; // a guest's form: its read again is on the list it goes back to
        std::size_t sequence{0};
        changeFate::Fate fate{changeFate::Fate::kUntold};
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
};

} // namespace lirvo::explorer
