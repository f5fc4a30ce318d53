#include "explorer/OutcomeStepInvariant.h"

#include "explorer/AlertOutcomeInvariant.h"
#include "explorer/WirePaths.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "review/MyCommentFormViewController.h"
#include "shell/ChangeOutcomeTable.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "uitest/ViewTree.h"
#include "user/AddPeopleViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerViewController.h"
#include "user/FeedBackViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/RegisterViewController.h"

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

using changeFate::described;
using changeFate::Fate;
using changeFate::fateOf;
using changeFate::fateWord;
using changeFate::heldAtTheService;
using changeFate::isokOf;
using changeFate::rowFor;
using changeFate::rowName;
using changeFate::stepWords;

namespace {

// A screen that sends a change, and the change's table. A guest's form goes back to its list for
// a read again (the list reads the guests), so there reading again closes it too.
struct Sender {
    const ChangeOutcomeTable* table;
    bool (*is)(const ui::ViewController&);
    bool closesToReadAgain;
};

template <class Screen> bool isA(const ui::ViewController& screen) {
    return dynamic_cast<const Screen*>(&screen) != nullptr;
}

const Sender kSenders[] = {
    {&RegisterViewController::kOutcomes, &isA<RegisterViewController>, false},
    {&AddPeopleViewController::kOutcomes, &isA<AddPeopleViewController>, true},
    {&ModifPeopleViewController::kOutcomes, &isA<ModifPeopleViewController>, true},
    {&FeedBackViewController::kOutcomes, &isA<FeedBackViewController>, false},
    {&MyCommentFormViewController::kOutcomes, &isA<MyCommentFormViewController>, false},
    {&ChoosePassViewController::kCodeOutcomes, &isA<ChoosePassViewController>, false},
    {&ChoosePassViewController::kResetOutcomes, &isA<ChoosePassViewController>, false},
    {&CustomerViewController::kAddOutcomes, &isA<CustomerViewController>, false},
    {&CustomerViewController::kModifyOutcomes, &isA<CustomerViewController>, false},
    {&CustomerViewController::kDeleteOutcomes, &isA<CustomerViewController>, false},
    {&MyChangZhuPeopleViewController::kDeleteOutcomes, &isA<MyChangZhuPeopleViewController>, false},
    {&OrderDetailsViewController::kCancelOutcomes, &isA<OrderDetailsViewController>, false},
};

// Whether `screen` is still open: on show, under a screen pushed over it, under one it presented, or
// in its stack or presented under another tab or a screen a message opened over it.
bool stillOpen(const ui::ViewController* screen) {
    if (const ui::NavigationController* stack = screen->navigationController()) {
        for (const auto& each : stack->viewControllers())
            if (each.get() == screen)
                return true;
    }
    if (screen->presentingViewController() != nullptr)
        return true;
    for (ui::ViewController* shown : kit::visibleChain()) {
        if (shown == screen)
            return true;
        if (const auto* stack = dynamic_cast<const ui::NavigationController*>(shown))
            for (const auto& each : stack->viewControllers())
                if (each.get() == screen)
                    return true;
    }
    return false;
}

// The guest rows a guest list on show holds (the picker's first row is its add row); -1 elsewhere.
int guestRowsOnShow() {
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (!screen || !screen->isViewLoaded())
        return -1;
    ui::TableView* table = nullptr;
    int extra = 0;
    if (auto list = std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(screen)) {
        table = &list->guestTableView();
    } else if (auto picker = std::dynamic_pointer_cast<CustomerViewController>(screen)) {
        table = &picker->customerTableView();
        extra = 1;
    }
    if (!table || table->numberOfSections() < 1)
        return -1;
    return std::max(table->numberOfRowsInSection(0) - extra, 0);
}

// The title of the reset code's button on show; empty where no code screen is on show.
std::string codeButtonTitle() {
    const auto screen = std::dynamic_pointer_cast<ChoosePassViewController>(kit::visibleScreen());
    return screen && screen->isViewLoaded() ? screen->button0().currentTitle() : std::string();
}

// An order's detail on show: whether its cancel button shows, and the state its first row shows.
std::pair<bool, std::string> detailOnShow() {
    const auto detail = std::dynamic_pointer_cast<OrderDetailsViewController>(kit::visibleScreen());
    if (!detail || !detail->isViewLoaded())
        return {false, {}};
    bool cancel = false;
    for (const auto& button : ui::test::findViews<ui::Button>(*detail->view()))
        cancel = cancel || button->tag() == OrderDetailsViewController::kCancelButtonTag;
    const std::vector<std::string> texts = ui::test::visibleTexts(*detail->view());
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i].rfind("订单ID：", 0) == 0)
            return {cancel, texts[i + 1]};
    return {cancel, {}};
}
} // namespace

void OutcomeStepInvariant::beforeStep(const std::string& line,
                                      const std::shared_ptr<ui::ViewController>& screenBefore,
                                      const std::vector<std::string>& alertsBefore) {
    m_alertsBefore = alertsBefore;
    m_screenBefore = screenBefore;
    m_lineBefore = line;
    m_rowsBefore = guestRowsOnShow();
    std::tie(m_cancelBefore, m_stateBefore) = detailOnShow();
    m_codeBefore = codeButtonTitle();
}

std::optional<std::string> OutcomeStepInvariant::afterStep() {
    // A relaunch or a crash ends every screen: none of them closed.
    if (m_lineBefore.rfind("relaunch", 0) == 0 || m_lineBefore.rfind("crash", 0) == 0) {
        m_awaiting.clear();
        return std::nullopt;
    }
    const bool alertUp = !kit::alerts().empty();
    const auto closedAfter = [](const Awaiting& awaiting,
                                const booking::LoggedRequest* request) -> std::optional<std::string> {
        const OutcomeStep then =
            awaiting.nothingSent ? awaiting.table->notSent.then : rowFor(*awaiting.table, awaiting.fate).then;
        if (then == OutcomeStep::kCloses ||
            (awaiting.closesToReadAgain && then == OutcomeStep::kReadsAgain) || awaiting.closesAnyway)
            return std::nullopt;
        if (awaiting.nothingSent)
            return "the screen that told " + std::string(awaiting.table->path) +
                   " was not sent closed: none of it reached the service, and its row (not sent) says " +
                   stepWords(then);
        return "the screen that sent " + std::string(awaiting.table->path) + " closed after " +
               (request ? described(*request) : "request " + std::to_string(awaiting.sequence)) + ": " +
               (request ? fateWord(*request, awaiting.fate) : std::string(fateWord(awaiting.fate))) +
               ", and its row (" + rowName(awaiting.fate) + ") says " + stepWords(then);
    };
    // The screens whose answer's alert was up: its button may have closed them.
    for (auto it = m_awaiting.begin(); it != m_awaiting.end();) {
        const std::shared_ptr<ui::ViewController> screen = it->screen.lock();
        if (!screen || !stillOpen(screen.get())) {
            const Awaiting awaiting = *it;
            it = m_awaiting.erase(it);
            if (std::optional<std::string> broken = closedAfter(awaiting, nullptr))
                return broken;
            continue;
        }
        it = alertUp ? it + 1 : m_awaiting.erase(it);
    }
    const std::shared_ptr<ui::ViewController> before = m_screenBefore.lock();
    if (!before || !m_requests)
        return std::nullopt;
    for (const Sender& sender : kSenders) {
        if (!sender.is(*before))
            continue;
        const std::string path = sender.table->path;
        std::vector<booking::LoggedRequest> requests = m_requests(path);
        std::size_t& judged = m_judgedUpTo[path];
        std::erase_if(requests,
                      [judged](const booking::LoggedRequest& request) { return request.sequence <= judged; });
        if (requests.empty()) {
            if (std::optional<std::string> broken = checkNothingSent(*sender.table, before))
                return broken;
            continue;
        }
        judged = requests.back().sequence;
        const booking::LoggedRequest& last = requests.back();
        // A held answer may have come after the app gave up on it: what reached the app is not known.
        if (heldAtTheService(last))
            continue;
        const Fate fate = fateOf(last, false);
        const OutcomeStep then = rowFor(*sender.table, fate).then;
        // (A reset code refused by a no other than 0 tells the number may ask no more, and its
        // alert's button closes the screen.)
        const bool closesAnyway = sender.table == &ChoosePassViewController::kCodeOutcomes &&
                                  fate == Fate::kSaidNo && isokOf(last.replyBody) != 0;
        const Awaiting awaiting{before,        sender.table, sender.closesToReadAgain,
                                last.sequence, fate,         closesAnyway};
        if (!stillOpen(before.get())) {
            if (std::optional<std::string> broken = closedAfter(awaiting, &last))
                return broken;
            continue;
        }
        if (alertUp)
            m_awaiting.push_back(awaiting);
        const std::string told = "after " + described(last) + ": " + fateWord(last, fate) +
                                 ", and its row (" + rowName(fate) + ") says " + stepWords(then);
        // A guest's row taken off where the row says the list stays (or reads again, and no read came).
        if (path == CustomerViewController::kDeleteOutcomes.path && m_rowsBefore >= 0 &&
            kit::visibleScreen() == before) {
            const int rows = guestRowsOnShow();
            bool readSince = false;
            for (const booking::LoggedRequest& read : m_requests(WirePaths::kGuestsRead))
                readSince = readSince || read.sequence > last.sequence;
            if (rows >= 0 && rows < m_rowsBefore &&
                (then == OutcomeStep::kStays || then == OutcomeStep::kAsksFirst ||
                 (then == OutcomeStep::kReadsAgain && !readSince)))
                return "a guest's row went from the list (" + std::to_string(m_rowsBefore) + " rows, now " +
                       std::to_string(rows) + ") " + told;
        }
        // The code button counting down (its title a wait's, from the ready one) where the row says
        // the screen stays.
        if (sender.table == &ChoosePassViewController::kCodeOutcomes && kit::visibleScreen() == before &&
            m_codeBefore == ChoosePassViewController::kCodeTitle && then != OutcomeStep::kCountsDown &&
            !closesAnyway) {
            if (const std::string title = codeButtonTitle();
                !title.empty() && title != ChoosePassViewController::kCodeTitle)
                return "the code button counts down (" + title + ") " + told;
        }
        // An order shown cancelled (its cancel button gone, its state another) where the row says
        // the screen stays.
        if (path == OrderDetailsViewController::kCancelOutcomes.path && m_cancelBefore &&
            kit::visibleScreen() == before && then == OutcomeStep::kStays) {
            const auto [cancel, state] = detailOnShow();
            if (!cancel || state != m_stateBefore)
                return "the order's detail shows a change (" +
                       std::string(cancel ? "its state " + m_stateBefore + " now " + state
                                          : "its cancel button gone") +
                       ") " + told;
        }
    }
    return std::nullopt;
}

std::optional<std::string>
OutcomeStepInvariant::checkNothingSent(const ChangeOutcomeTable& table,
                                       const std::shared_ptr<ui::ViewController>& before) {
    if (kit::visibleScreen() != before)
        return std::nullopt;
    // Its not-sent text told (a text of its own, shared with a refusal at most): the alert's button
    // must leave the screen as it was.
    if (table.notSent.text) {
        for (const ui::test::AlertInfo& alert : kit::alerts()) {
            if (std::find(m_alertsBefore.begin(), m_alertsBefore.end(),
                          AlertOutcomeInvariant::alertKey(alert)) != m_alertsBefore.end() ||
                (alert.message != table.notSent.text && alert.title != table.notSent.text))
                continue;
            Awaiting awaiting;
            awaiting.screen = before;
            awaiting.table = &table;
            awaiting.nothingSent = true;
            m_awaiting.push_back(awaiting);
            break;
        }
    }
    // The code button counting down with no code asked for (a code held at the service, let go now,
    // may be what it counts for).
    const std::vector<booking::LoggedRequest> sent = m_requests(table.path);
    if (&table == &ChoosePassViewController::kCodeOutcomes &&
        m_codeBefore == ChoosePassViewController::kCodeTitle &&
        (sent.empty() || !heldAtTheService(sent.back()))) {
        if (const std::string title = codeButtonTitle();
            !title.empty() && title != ChoosePassViewController::kCodeTitle)
            return "the code button counts down (" + title +
                   ") and none of its requests reached the service: its row (not sent) says " +
                   stepWords(table.notSent.then);
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
