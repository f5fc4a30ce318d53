/*
 * Judges the app around each step of a run and reports the first broken rule as a short name with
 * a sentence of detail. beforeStep() has to run ahead of the step, because it takes the row count
 * that checkRows() compares afterwards; afterStep() then runs the checks in a fixed order and
 * stops at the first failure. Between steps the object remembers the typed secrets, the last
 * screen seen and the time a spinner was first noticed. Log lines come in through a buffer guarded
 * by its own lock.
 */
#include "ExplorerInvariants.h"
#include "BackControl.h"

#include "KitDriver.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Control.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/test/Reach.h"
#include "ui/test/ViewTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace lirvo::launcher {

namespace {

// The shortest secret looked for: a shorter one would be found in any number.
constexpr std::size_t kShortestSecret = 6;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The front-most list a user sees, if any.
std::shared_ptr<ui::TableView> listOnShow() {
    // Goes from the last table found to the first, so of several in sight the last one wins. A
    // table with an empty visible rectangle is passed over.
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return nullptr;
    auto tables = ui::test::findViews<ui::TableView>(*window);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        if (!ui::test::visibleRectOnScreen(**it).isEmpty())
            return *it;
    }
    return nullptr;
}

// Counts what the table reports over its sections, in view or not: sections of 3 and 4 rows give
// 7.
int rowsOf(ui::TableView& table) {
    int rows = 0;
    const int sections = table.numberOfSections();
    for (int section = 0; section < sections; ++section)
        rows += table.numberOfRowsInSection(section);
    return rows;
}

} // namespace

// The log is created here because checkSecrets() locks it without testing for null.
ExplorerInvariants::ExplorerInvariants()
    : m_log(std::make_shared<Log>()) {}

// Looks for the words anywhere in the placeholder, so "请输入登录密码" counts through "密码". The
// comparison is case-sensitive, which is why CVV is listed in two spellings.
bool ExplorerInvariants::secretPlaceholder(const std::string& placeholder) {
    for (const char* word : {"密码", "卡号", "信用卡", "CVV", "cvv", "安全码", "证件", "身份证"}) {
        if (contains(placeholder, word))
            return true;
    }
    return false;
}

void ExplorerInvariants::addSecret(const std::string& secret) {
    // The size is in bytes: "12345" is dropped and "123456" kept. The length test also keeps out
    // the empty string, which contains() would find in every text.
    if (secret.size() >= kShortestSecret &&
        std::find(m_secrets.begin(), m_secrets.end(), secret) == m_secrets.end())
        m_secrets.push_back(secret);
}

void ExplorerInvariants::beforeStep(const std::string& line) {
    // Forgets the previous step's list, so checkRows() stays silent after other commands. -1 means
    // "not counted", as 0 is a valid count for an empty list.
    m_listBefore.reset();
    m_rowsBefore = -1;
    if (line != "scroll-to-end")
        return;
    if (std::shared_ptr<ui::TableView> table = listOnShow()) {
        // Held weakly: if the step destroys the table, lock() gives null in checkRows() and no
        // comparison is made.
        m_listBefore = table;
        m_rowsBefore = rowsOf(*table);
    }
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::afterStep(const StepFacts& facts) {
    // Comes before the running test because it reads printed lines, the log and files, which can
    // hold a secret even when the app has stopped or is in the background. The checks below read
    // the screen.
    if (std::optional<Broken> broken = checkSecrets(facts))
        return broken;
    if (!facts.appRunning || facts.inBackground)
        return std::nullopt;
    // Stored in a member because the checks in the loop share a signature without parameters, and
    // checkLeaving() needs the value.
    m_requestsInFlight = facts.requestsInFlight;
    // The order matters for state too: when checkLeaving() fails, checkTabBar() does not run and
    // m_lastScreen stays as it was, so the arrival can still be judged after a later step.
    for (auto check : {&ExplorerInvariants::checkLeaving, &ExplorerInvariants::checkTabBar,
                       &ExplorerInvariants::checkTexts}) {
        if (std::optional<Broken> broken = (this->*check)())
            return broken;
    }
    if (std::optional<Broken> broken = checkRows(facts))
        return broken;
    return checkSpinner(facts);
}

std::vector<std::string> ExplorerInvariants::loadingShown() {
    std::vector<std::string> shown = kit::loadingOverlays();
    if (std::shared_ptr<ui::Window> window = kit::keyWindow()) {
        for (const auto& indicator : ui::test::findViews<ui::ActivityIndicatorView>(*window)) {
            if (indicator->isAnimating() && indicator->isEffectivelyVisible() &&
                !ui::test::visibleRectOnScreen(*indicator).isEmpty())
                shown.emplace_back("a spinning indicator");
        }
    }
    return shown;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkSpinner(const StepFacts& facts) {
    const std::vector<std::string> shown = loadingShown();
    const double now = core::Clock::now().timeIntervalSince1970();
    // A request in flight excuses the spinner and restarts the count, so the time measured is an
    // unbroken spell, as seen at the ends of steps, with a spinner and no request.
    if (shown.empty() || facts.requestsInFlight) {
        m_spinnerSince.reset();
        return std::nullopt;
    }
    if (!m_spinnerSince)
        m_spinnerSince = now;
    // The extra second is a margin: were the limit 60, a spinner seen for 61 s would pass and one
    // seen for 62 s would be reported.
    if (now - *m_spinnerSince <= kLongestTimeOutSeconds + 1)
        return std::nullopt;
    std::ostringstream detail;
    detail << shown.front() << " on show for " << static_cast<long>(now - *m_spinnerSince)
           << " s with no request in flight";
    return Broken{"spinner", detail.str()};
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkLeaving() {
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    for (const auto& alert : alerts) {
        if (alert.buttons.empty())
            return Broken{"alert", "the alert \"" + alert.title + "\" has no button to dismiss it"};
    }
    // An alert takes every touch until it is dismissed; a loading overlay
    // while a request is under way until it ends (the spinner check sees it ends).
    if (!alerts.empty() || (m_requestsInFlight && !kit::loadingOverlays().empty()))
        return std::nullopt;
    // The innermost stack with a pushed screen on show.
    const std::vector<ui::ViewController*> chain = kit::visibleChain();
    // Walks from the visible end of the chain towards the root, so the innermost navigation stack
    // decides.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* stack = dynamic_cast<ui::NavigationController*>(*it);
        if (stack == nullptr)
            continue;
        // A lone controller is the stack's root and has nothing to go back to; outer stacks are
        // not consulted.
        if (stack->viewControllers().size() < 2)
            return std::nullopt;
        auto* appStack = dynamic_cast<AppNavigationController*>(stack);
        // An enabled drag is enough as a way back, even without a back control on the screen.
        if (appStack && appStack->panGestureRecognizer() && appStack->panGestureRecognizer()->isEnabled())
            return std::nullopt;
        if (backControlShows())
            return std::nullopt;
        return Broken{"leave", "the pushed screen " + kit::visibleScreenName() +
                                   " shows no way back (no back control, no drag-back)"};
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkTabBar() {
    // Checked on arrival at a root screen (back from a pushed one, another
    // tab): a screen may hide the bar under a panel of its own meanwhile.
    const std::shared_ptr<ui::ViewController> visible = kit::visibleScreen();
    const bool arrived = visible.get() != m_lastScreen;
    // Updated before any return, so further steps on the same screen are not taken for arrivals.
    m_lastScreen = visible.get();
    if (!arrived)
        return std::nullopt;
    for (ui::ViewController* controller : kit::visibleChain()) {
        auto* tabs = dynamic_cast<AppTabBarController*>(controller);
        if (tabs == nullptr || !tabs->selectedViewController())
            continue;
        auto* stack = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController().get());
        // Goes on only when the tab's root itself is the visible screen: a pushed screen, another
        // screen in front, or a guide or cover outside any controller ends the check.
        if (stack == nullptr || stack->viewControllers().size() != 1 ||
            stack->viewControllers().front() != visible || !kit::uncontrolledViews().empty())
            return std::nullopt;
        // A web page may ask for the whole screen (its own link leads back).
        const std::optional<kit::TabInfo> tab = kit::selectedTab();
        if (tab && tab->barHidden && kit::webPageLines().empty())
            return Broken{"tab-bar", "the root screen " + kit::visibleScreenName() + " of tab " +
                                         std::to_string(tab->index) + " shows without the tab bar"};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkRows(const StepFacts& facts) {
    std::shared_ptr<ui::TableView> before = m_listBefore.lock();
    if (!before || m_rowsBefore < 0)
        return std::nullopt;
    // A further page that did not come: a request refused, dropped, rewritten or unanswered.
    static const std::regex failed("^request: .*( -> [0-9a-z ]+| \\[[a-z]+[^\\]]*\\])$");
    bool pageFailed = false;
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        // The whole line must match: "request: list -> 500" and "request: list [dropped]" count as
        // failed, a bare "request: list" does not.
        if (std::regex_match(line, failed))
            pageFailed = true;
    }
    // Another list in front would make the two counts incomparable. Without a failed request a
    // shorter list is accepted, since it may have been reloaded.
    if (!pageFailed || listOnShow() != before)
        return std::nullopt;
    const int rows = rowsOf(*before);
    // With 20 rows before, 20 or 25 now pass and 15 is reported.
    if (rows >= m_rowsBefore)
        return std::nullopt;
    return Broken{"rows", "the list showed " + std::to_string(m_rowsBefore) +
                              " rows before a failed further page and " + std::to_string(rows) + " after it"};
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkTexts() {
    // Needs a non-letter or the text's edge on both sides, so "nil" and "价格nil元" match but
    // "vanilla" does not.
    static const std::regex nil("(^|[^A-Za-z])nil([^A-Za-z]|$)");
    static const std::regex json("\\{\\s*\"|\"\\s*:\\s*[\"\\[{0-9]|\\[\\s*\\{|\\\\u[0-9a-fA-F]{4}");
    // A web page shows what its server sends, whatever it is.
    std::vector<std::string> texts;
    if (kit::webPageLines().empty())
        texts = kit::visibleTexts();
    for (const auto& alert : kit::alerts()) {
        texts.push_back(alert.title);
        texts.push_back(alert.message);
    }
    for (const std::string& text : texts) {
        if (contains(text, "(null)") || std::regex_search(text, nil))
            return Broken{"text", "the screen reads \"" + text + "\""};
        if (std::regex_search(text, json))
            return Broken{"text", "the screen shows a raw JSON text: \"" + text + "\""};
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkSecrets(const StepFacts& facts) {
    std::vector<std::string> logLines;
    {
        std::lock_guard guard(m_log->lock);
        // Swapping empties the shared buffer while holding the lock only briefly. It happens
        // before the test for secrets, so lines do not pile up while none has been typed.
        logLines.swap(m_log->lines);
    }
    if (m_secrets.empty())
        return std::nullopt;
    for (const std::string& secret : m_secrets) {
        if (contains(facts.printed, secret))
            return Broken{"secret",
                          "the step's printed lines (its request dump) hold a typed secret in clear"};
    }
    for (const std::string& line : logLines) {
        for (const std::string& secret : m_secrets) {
            if (contains(line, secret))
                return Broken{"secret", "a log line holds a typed secret in clear"};
        }
    }
    // Every file of the home (the phone's keychain holds secrets by design).
    std::error_code failure;
    const std::string home = core::FileSystem::home();
    // The error_code forms keep a file system error from throwing; one met while advancing ends
    // the walk.
    for (auto it = std::filesystem::recursive_directory_iterator(home, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        // The first letter is left out so that "Keychain" and "keychain" both match, in a folder's
        // name as well as a file's.
        if (!it->is_regular_file(failure) || contains(it->path().string(), "eychain"))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const std::string& secret : m_secrets) {
            if (contains(bytes, secret))
                return Broken{"secret", "the home file " +
                                            std::filesystem::relative(it->path(), home, failure).string() +
                                            " holds a typed secret in clear"};
        }
    }
    return std::nullopt;
}

} // namespace lirvo::launcher
