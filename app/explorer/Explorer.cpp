#include "explorer/Explorer.h"

#include "core/Log.h"
#include "core/OperationQueue.h"
#include "explorer/ErrandMoves.h"
#include "explorer/FieldKind.h"
#include "explorer/ScreenTextScan.h"
#include "explorer/WalkShrinker.h"
#include "explorer/WirePaths.h"
#include "foundation/http/HTTPRequest.h"
#include "hotel/ArrivalTimeView.h"
#include "hotel/OrderFormViewController.h"
#include "launcher/Command.h"
#include "launcher/KitDriver.h"
#include "launcher/Launcher.h"
#include "launcher/MapPage.h"
#include "map/MapView.h"
#include "net/URLConnection.h"
#include "photos/ImagePickerController.h"
#include "service/ServiceBase.h"
#include "ui/Control.h"
#include "ui/Responder.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/TextInput.h"
#include "uitest/ViewTree.h"
#include "world/CameraPicture.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <regex>
#include <set>
#include <utility>

namespace lirvo::explorer {

using launcher::Command;
using launcher::Launcher;
using launcher::LauncherOptions;
namespace kit = launcher::kit;
namespace mapPage = launcher::mapPage;

namespace {

bool printable(const std::string& text) {
    return !text.empty() && text.size() <= 200 &&
           std::none_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
}

// The field being edited and what kind of value its row asks for.
std::optional<FieldKind::Kind> editingKind() {
    if (const ui::TextField* field = ui::test::editingField())
        return FieldKind::of(*field);
    return std::nullopt;
}

using errandMoves::tapAt;

// Links other apps hand the app, and messages the push service delivers.
const char* const kOpenedLinks[] = {
    "open-url \"rb381920457://response?id=1&sdkversion=2.2\"",
    "open-url \"fn8a2c6e0b4d9f1357://pay/?returnKey=1\"",
    "open-url lirvotestapp://hello from com.lirvo.client",
    "open-url http://www.lirvo.example/activity from com.lirvo.client",
};
const char* const kPushes[] = {
    R"(push {"aps":{"alert":"您的订单已确认","type":"2","orderid":"13030100002","title":"订单确认","timer1":"2013-05-01 09:00"}})",
    R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001","title":"入住提醒","timer1":"2013-05-01 09:05"}})",
    R"(push {"aps":{"alert":"周末特惠","type":"1","title":"活动"}})",
};

} // namespace

Explorer::Explorer(LauncherOptions options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options))
    , m_out(out)
    , m_err(err)
    , m_random(m_options.exploreSeed.value_or(0))
    , m_faults(m_random, m_options.exploreSeed.value_or(0)) {}

Explorer::~Explorer() = default;

std::string Explorer::commandQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

bool Explorer::reachable(const ui::View& view, bool holderTakesIt) {
    return !ui::test::visibleRectOnScreen(view).isEmpty() &&
           ui::test::whyUnreachable(view, ui::test::aimPoint(view), holderTakesIt).empty();
}

bool Explorer::offers(const std::vector<std::string>& actions, const std::string& line) {
    return std::find(actions.begin(), actions.end(), line) != actions.end();
}

std::vector<std::string> Explorer::startingWith(const std::vector<std::string>& actions,
                                                const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& action : actions)
        if (action.rfind(prefix, 0) == 0)
            found.push_back(action);
    return found;
}

bool Explorer::arrivalPanelUp() {
    auto form = std::dynamic_pointer_cast<OrderFormViewController>(kit::visibleScreen());
    const std::shared_ptr<ArrivalTimeView> panel = form ? form->arrivalTimeView() : nullptr;
    return panel && panel->superview() && !ui::test::visibleRectOnScreen(*panel).isEmpty();
}

int Explorer::run() {
    if (m_options.shrink)
        return WalkShrinker(m_options, m_out, m_err).run();
    return m_options.exploreSeed ? walk() : replay();
}

std::size_t Explorer::draw(std::size_t count) {
    return count == 0 ? 0 : static_cast<std::size_t>(m_random() % count);
}

void Explorer::printComments(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        m_out << "# " << text.substr(start, end - start) << "\n";
        start = end + 1;
    }
    m_out.flush();
}

bool Explorer::start() {
    LauncherOptions options = m_options;
    options.exploreSeed.reset();
    options.shrink = false;
    options.check = false;
    m_launcher = std::make_unique<Launcher>(options, m_stepOut, m_stepErr);
    auto failed = [&] {
        m_err << m_stepErr.str();
        m_exitCode = m_launcher->m_exitCode;
        return false;
    };
    if (!options.scriptFile.empty() && !m_launcher->loadScript(options.scriptFile))
        return failed();
    if (!m_launcher->homeWritable() || !m_launcher->prepare())
        return failed();
    // The replies the stand-in sent, as the checks compare the screen with them.
    m_invariants.setRequests([this](const std::string& path) {
        const booking::BookingServer* server = m_launcher ? m_launcher->bookingServer() : nullptr;
        return server ? server->requests(path) : std::vector<booking::LoggedRequest>();
    });
    // What the stand-in holds now, as the lists on show are compared with it.
    m_invariants.setHoldings(ListStateInvariant::holdingsOf(
        [this] { return m_launcher ? m_launcher->bookingServer() : nullptr; }));
    m_invariants.setCommentHoldings(CommentListInvariant::holdingsOf(
        [this] { return m_launcher ? m_launcher->bookingServer() : nullptr; }));
    // The app's log lines are looked through for secrets.
    core::Log::setSink([log = m_invariants.log(), echo = m_options.log](const std::string& line) {
        log->append(line);
        if (echo)
            std::fprintf(stderr, "%s\n", line.c_str());
    });
    const bool launched = m_launcher->launchApp();
    printComments(m_stepOut.str());
    m_stepOut.str("");
    if (!launched)
        return failed();
    return true;
}

int Explorer::finish() {
    if (m_launcher)
        m_launcher->releaseHeldReplies();
    if (m_exitCode == 0)
        m_out << "# " << m_steps << " steps, every invariant held\n";
    m_out.flush();
    return m_exitCode;
}

int Explorer::walk() {
    if (!start())
        return m_exitCode;
    const int steps = m_options.exploreSteps;
    // Most walks set out to book through the screens; two in three start with a
    // member's login kept from an earlier run (mostly the member with saved
    // cards, whose guarantee offers them; else members without cards).
    m_booking = draw(4) != 0;
    if (const int seed = m_options.exploreSeed.value_or(0); seed % 4 == 1) {
        m_wordedDeleteAt = 4 + (seed / 4) % 24;
        m_commentWalk = true;
    } else if (seed % 4 == 2) {
        m_manyRooms = true;
    } else if (seed % 4 == 3) {
        m_cardWalk = true;
    } else {
        m_commentWalk = true;
    }
    if (steps >= 2 && (m_cardWalk || m_commentWalk || draw(3) != 0)) {
        static const char* const kept[] = {
            "remember-login 10012345601 lirvo1234", "remember-login 10012345601 lirvo1234",
            "remember-login 10012345605 lirvo1238", "remember-login 10012345605 lirvo1238",
            "remember-login 10012345602 lirvo1235"};
        // (A card walk's member has saved cards of two banks.)
        if (m_cardWalk)
            m_booking = true;
        const std::size_t login = m_commentWalk ? 0 : draw(m_cardWalk ? 4 : std::size(kept));
        if (runLine(kept[login], true) == Outcome::Failed || runLine("relaunch", true) == Outcome::Failed)
            return finish();
    }
    for (int attempts = 0; m_steps < steps && attempts < steps * 4; ++attempts) {
        if (runLine(nextLine(), true) == Outcome::Failed)
            break;
    }
    return finish();
}

int Explorer::replay() {
    if (!start())
        return m_exitCode;
    for (const std::string& line : m_launcher->m_scriptLines) {
        std::string error;
        if (!Command::parse(line, &error) && error.empty())
            continue;
        if (runLine(line, false) == Outcome::Failed)
            break;
    }
    return finish();
}

Explorer::Outcome Explorer::runLine(const std::string& line, bool refusable) {
    m_invariants.beforeStep(line);
    std::string error;
    const std::optional<Command> command = Command::parse(line, &error);
    if (command && command->verb == "type" && m_launcher->m_running) {
        // What goes into a password, code, card or identity field must show nowhere in clear.
        // Only the kind's own values count: the hostile texts go into every field.
        // A search bar's text is no field being edited here: it shows what it holds.
        const ui::TextField* editing = ui::test::editingField();
        m_invariants.noteTyped(command->argument, editing && editing->isSecureTextEntry());
        if (const ui::TextField* field = editing) {
            FieldKind::Kind kind = FieldKind::of(*field);
            if (field->isSecureTextEntry() && !FieldKind::secret(kind))
                kind = FieldKind::Password;
            if (FieldKind::secret(kind) && FieldKind::ownValue(kind, command->argument)) {
                m_invariants.addSecret(command->argument);
                // Three digits are found in any number: the CVV2 is looked for as it goes out.
                if (kind == FieldKind::Cvv2) {
                    m_invariants.addSecret("pucode=" + command->argument);
                    m_invariants.addSecret("ccv2=" + command->argument);
                }
            }
        }
    }
    const std::string screen = kit::visibleScreenName();
    // Whether the service's script may answer this step: an alert it raises may come back.
    const booking::BookingServer* server = m_launcher->m_service.server();
    const bool faultArmed = server && (!server->scriptRules().empty() || !server->heldPaths().empty());
    const bool ok = m_launcher->step(line);
    const std::string printed = m_stepOut.str();
    std::string refusal = m_stepErr.str();
    m_stepOut.str("");
    m_stepErr.str("");
    while (!refusal.empty() && refusal.back() == '\n')
        refusal.pop_back();
    if (!ok && refusable && m_launcher->m_exitCode == Launcher::kStepFailed) {
        // A step the screen did not take did nothing: a comment, so the transcript still replays.
        ++m_tried[screen + "\t" + line];
        // A view's address differs from run to run: the refusal names the view without it.
        static const std::regex address("0x[0-9a-fA-F]+");
        m_out << "# refused: " << line << " ("
              << std::regex_replace(refusal.substr(refusal.rfind('\n') + 1), address, "0x…") << ")\n";
        m_launcher->m_exitCode = Launcher::kSuccess;
        return Outcome::Refused;
    }
    ++m_steps;
    ++m_tried[screen + "\t" + line];
    m_out << line << "\n";
    printComments(printed);
    if (!ok) {
        const int code = m_launcher->m_exitCode;
        m_err << refusal << "\n";
        if (code == Launcher::kUncaughtFailure || code == Launcher::kServiceFailed) {
            m_err << "lirvo: invariant " << (code == Launcher::kUncaughtFailure ? "alive" : "settles")
                  << " broken at step " << m_launcher->m_step << " (" << line << ")" << std::endl;
            m_exitCode = kInvariantBroken;
        } else {
            m_exitCode = code;
        }
        return Outcome::Failed;
    }
    // The paths the app asks for, for the faults to come.
    // A path asked for several times within one step (pictures) is left out:
    // which of its requests a fault takes would depend on their race.
    std::istringstream lines(printed);
    std::vector<std::string> stepPaths;
    for (std::string text; std::getline(lines, text);) {
        const std::optional<ScreenTextScan::Request> request = ScreenTextScan::request(text);
        if (request && request->path.ends_with(".php"))
            stepPaths.push_back(request->path);
    }
    for (const std::string& path : stepPaths) {
        if (std::count(stepPaths.begin(), stepPaths.end(), path) > 1 &&
            std::find(m_racing.begin(), m_racing.end(), path) == m_racing.end())
            m_racing.push_back(path);
    }
    // A change sent from the screen pressed: the walk may give it up if the screen stays.
    if (!(command && command->verb == "service"))
        for (const std::string& path : stepPaths)
            if (FaultChoice::changes(screen, path))
                m_changeSent = {screen, path};
    const bool unanswered = command && command->verb == "tap" && !stepPaths.empty() &&
                            m_launcher->m_running && kit::visibleScreenName() == screen &&
                            kit::alerts().empty();
    m_pressAgain = unanswered ? line : std::string();
    // A fault aimed at a call is spent once its request went out.
    m_faults.sent(stepPaths, m_steps);
    // An errand whose request went out is done (a guest's edit, a comment, a stay photo, a
    // registration, a new password and an order's cancel or pass try again after a failure:
    // their steps end them).
    static const std::map<Errand, std::string> goals = {{Errand::GuestDelete, "/v20/userDelCommonGuest.php"},
                                                        {Errand::Feedback, "/v20/feedBack.php"}};
    if (const auto goal = goals.find(m_errand);
        goal != goals.end() && m_errandSteps > 0 &&
        std::find(stepPaths.begin(), stepPaths.end(), goal->second) != stepPaths.end())
        m_errandSteps = 0;
    if (!stepPaths.empty() && !(command && command->verb == "service")) {
        m_recentPaths = stepPaths;
        // What this control asks for, for a hold that lands just before it is pressed again.
        m_sends[screen + "\t" + line] = stepPaths;
    }
    for (const std::string& path : stepPaths) {
        if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(path);
    }
    m_paths.erase(std::remove_if(m_paths.begin(), m_paths.end(),
                                 [&](const std::string& path) {
                                     return std::find(m_racing.begin(), m_racing.end(), path) !=
                                            m_racing.end();
                                 }),
                  m_paths.end());
    if (command && command->verb == "background")
        m_inBackground = true;
    else if (command && (command->verb == "foreground" || command->verb == "relaunch"))
        m_inBackground = false;

    ExplorerInvariants::StepFacts facts;
    facts.line = line;
    facts.printed = printed;
    facts.requestsInFlight =
        HTTPRequest::sharedQueue().operationCount() > 0 || net::URLConnection::runningCount() > 0;
    facts.getsWaiting = ServiceBase::callsWaitingOutTheBusyHold() > 0;
    facts.pathsBusy = ListGate::pathsBusyNow();
    facts.appRunning = m_launcher->m_running;
    facts.inBackground = m_inBackground;
    facts.faultArmed = faultArmed;
    // What is on show, from the kit: a step that left the screen as it was prints it in one line.
    m_listShown = m_launcher->m_running && !kit::tableRowsInView().empty();
    m_idleSpinner = m_launcher->m_running && !m_inBackground && !facts.requestsInFlight &&
                    !ExplorerInvariants::loadingShown().empty();
    if (std::optional<ExplorerInvariants::Broken> broken = m_invariants.afterStep(facts)) {
        m_err << "lirvo: invariant " << broken->invariant << " broken at step " << m_launcher->m_step << " ("
              << line << "): " << broken->detail << std::endl;
        m_exitCode = kInvariantBroken;
        return Outcome::Failed;
    }
    return Outcome::Done;
}

std::string Explorer::nextLine() {
    if (std::optional<std::string> line = lineBeforeAnyChoice())
        return *line;
    const std::string screen = kit::visibleScreenName();
    // Mostly on arrival, now and then later: the form on show filled in.
    const bool arrived = screen != m_lastScreen;
    if (arrived) {
        m_lastScreen = screen;
        m_planned.clear();
    }
    if (std::optional<std::string> line = giveUpLine(screen))
        return *line;
    if (std::optional<std::string> line = plannedLine(screen, arrived))
        return *line;
    if (std::optional<std::string> line = failingSortLine(screen))
        return *line;
    // Faults now and then; more often under a list, whose further pages may fail.
    if (draw(100) < (m_listShown ? 20 : 6))
        return m_faults.anyFault(faultWalk());
    startBookingOrErrand(screen, arrived);
    if (std::optional<std::string> line = bookingOrErrandLine())
        return *line;
    return userLine();
}

std::string Explorer::releaseHeld() {
    return m_faults.release();
}

FaultChoice::Walk Explorer::faultWalk() {
    return FaultChoice::Walk{
        .step = m_steps,
        .paths = m_paths,
        .recentPaths = m_recentPaths,
        .racing = m_racing,
        .sends = m_sends,
        .screenActions = [this] { return screenActions(); },
        .planned = m_planned,
        .wordedDelete = m_wordedDelete && m_errand == Errand::GuestDelete && m_errandSteps > 0,
        .faultEveryComment = m_commentWalk,
    };
}

std::optional<std::string> Explorer::lineBeforeAnyChoice() {
    if (m_faults.releaseDue(m_steps))
        return releaseHeld();
    if (!m_launcher->m_running)
        return "relaunch";
    if (m_inBackground)
        return "foreground";
    // A press the screen did not answer, pressed again before anything else happens: the app must not
    // send the same request twice for it while the first is still unanswered.
    if (!m_pressAgain.empty() && draw(3) == 0)
        return std::exchange(m_pressAgain, std::string());
    // A loading indicator with nothing under way: the user waits and sees whether it goes.
    if (m_idleSpinner && draw(2) == 0)
        return "wait 70";
    // A fault for the call the screen on show changes the service with, before anything else is
    // pressed there (a form being filled in too: its button may be the next step).
    if (std::string aimed = m_faults.aimedFault(faultWalk()); !aimed.empty())
        return aimed;
    return std::nullopt;
}

std::optional<std::string> Explorer::giveUpLine(const std::string& screen) {
    if (!kit::alerts().empty() || !kit::composerLines().empty())
        return std::nullopt;
    if (!m_lookAt.empty()) {
        if (m_steps > m_lookUntil) {
            m_lookAt.clear();
        } else if (screen == m_lookAt) {
            m_lookAt.clear();
            return "wait 2";
        }
    }
    if (m_changeSent.first.empty())
        return std::nullopt;
    const auto [sentFrom, path] = std::exchange(m_changeSent, {});
    // (A comment three times in four: the waiting tab it leaves is met only so.)
    if (screen != sentFrom || (path == "/v20/postUserComment.php" ? draw(4) == 0 : draw(2) != 0))
        return std::nullopt;
    const auto look = [&](const std::string& list) {
        m_lookAt = list;
        m_lookUntil = m_steps + kErrandSteps;
    };
    std::string line = "back";
    if (path == WirePaths::kBooking) {
        // The booking given up: the member's orders, through the member's tab.
        m_booking = false;
        startErrand(Errand::Order);
        m_lookOnly = true;
        look("HotelOrderHistoryViewController");
    } else if (path == "/v20/CancelOrder.php" || path == "/v20/passBook.php") {
        startErrand(Errand::Order);
        m_lookOnly = true;
        look("HotelOrderHistoryViewController");
    } else if (path == "/v20/postUserComment.php") {
        look("MyCommentListViewController");
    } else if (screen == "AddPeopleViewController" || screen == "ModifPeopleViewController") {
        // (The refused delete's errand goes on to the guest just added.)
        if (!(m_errand == Errand::GuestDelete && m_wordedDelete))
            m_errandSteps = 0;
        look("MyChangZhuPeopleViewController");
    } else if (path == "/v20/postUserImage.php") {
        startErrand(Errand::PhotoWall);
        look("MyPhotoHotelListViewController");
    } else if (screen == "RegisterViewController" || screen == "ChoosePassViewController") {
        m_errandSteps = 0;
        look("LoginViewController");
    } else {
        // The lists these change show on their own screen (the guests of the picker and of the user
        // centre, each delete's), or none (a feedback).
        return std::nullopt;
    }
    m_planned.clear();
    // (A comment's form and a booking's ask before they let what was typed go: the user leaves it.)
    if (path == "/v20/postUserComment.php")
        m_planned.push_back("press \"确定\"");
    else if (path == WirePaths::kBooking)
        m_planned.push_back("press \"离开\"");
    return line;
}

std::optional<std::string> Explorer::plannedLine(const std::string& screen, bool arrived) {
    // (The feedback, on the side menu every walk passes by, mostly only on its errand: else it
    // would take the walk's time from the rest.)
    const bool aside =
        screen == "FeedBackViewController" && !(m_errand == Errand::Feedback && m_errandSteps > 0);
    if (m_planned.empty() && kit::alerts().empty() && draw(arrived ? 3 : 15) < (arrived ? 2 : 1) &&
        (!aside || draw(4) == 0))
        fillForm();
    if (const std::string line = takePlanned(); !line.empty())
        return line;
    return std::nullopt;
}

std::optional<std::string> Explorer::failingSortLine(const std::string& screen) {
    if (screen == "HotelListViewController" && m_planned.empty() && kit::alerts().empty() && draw(20) == 0) {
        std::vector<std::string> sorts;
        const std::vector<std::string> actions = screenActions();
        for (const char* sort : {"tap \"评分\"", "tap \"价格 \"", "tap \"默认\""})
            if (offers(actions, sort))
                sorts.push_back(sort);
        if (!sorts.empty()) {
            m_planned = {sorts[draw(sorts.size())], "press \"取消\"", "scroll-to-end"};
            return "service fail /v20/search.php 500 1";
        }
    }
    return std::nullopt;
}

void Explorer::startBookingOrErrand(const std::string& screen, bool arrived) {
    // On the way to a booking, mostly the next step of it.
    if (!m_booking && draw(m_cardWalk ? 8 : 30) == 0) {
        m_booking = true;
        m_bookingTaken.clear();
    }
    // The user centre's refused delete, once, early in the walks that have it.
    if (m_wordedDeleteAt >= 0 && m_steps >= m_wordedDeleteAt && m_errandSteps == 0 && !arrivalPanelUp()) {
        m_wordedDeleteAt = -1;
        m_secondDeleteAt = m_steps + 2 * kErrandSteps;
        startErrand(Errand::GuestDelete);
        m_wordedDelete = true;
    } else if (m_secondDeleteAt >= 0 && m_steps >= m_secondDeleteAt && m_errandSteps == 0 &&
               !arrivalPanelUp()) {
        m_secondDeleteAt = -1;
        startErrand(Errand::GuestDelete);
    }
    // A comment walk's comment, now and then while no errand is under way.
    if (m_commentWalk && m_errandSteps == 0 && !arrivalPanelUp() && draw(12) == 0)
        startErrand(Errand::Comment);
    // Now and then an errand (see Errand): often off the booking, now and then on the way to one,
    // which then waits until the errand is done (not soon after an order's detail: its cancel
    // comes first).
    // (A card walk's booking goes on without one.)
    if (m_errandSteps == 0 && !arrivalPanelUp() && m_steps > m_orderShownAt + 40 &&
        !(m_cardWalk && m_booking) && draw(m_booking ? 45 : 8) == 0) {
        // The screens the walk seldom meets on its own, and seldom sends from when it does, the
        // likelier the longer their way (a comment, a stay photo) or the rarer their call.
        static const Errand kinds[] = {
            Errand::Guests,      Errand::Guests,      Errand::Guests,      Errand::Guests,
            Errand::Guests,      Errand::GuestModify, Errand::GuestModify, Errand::GuestModify,
            Errand::GuestModify, Errand::GuestModify, Errand::GuestModify, Errand::GuestDelete,
            Errand::Comment,     Errand::Comment,     Errand::Comment,     Errand::Comment,
            Errand::Comment,     Errand::Comment,     Errand::Comment,     Errand::Comment,
            Errand::Comment,     Errand::Comment,     Errand::Comment,     Errand::Register,
            Errand::PhotoWall,   Errand::Feedback,    Errand::StayPhoto,   Errand::StayPhoto,
            Errand::StayPhoto,   Errand::StayPhoto,   Errand::StayPhoto,   Errand::StayPhoto,
            Errand::StayPhoto,   Errand::StayPhoto,   Errand::StayPhoto,   Errand::StayPhoto,
            Errand::StayPhoto,   Errand::Register,    Errand::Register,    Errand::Password,
            Errand::Password,    Errand::Order,       Errand::Order,       Errand::Order,
            Errand::Order,       Errand::Order,       Errand::Order,       Errand::Order};
        startErrand(kinds[draw(std::size(kinds))]);
    }
    // Now and then on arrival at a hotel's detail, the hotel kept (or let go) and the favourites
    // looked at, before the booking goes on.
    if (m_errandSteps == 0 && arrived && screen == "HotelDetailViewController" && draw(8) == 0)
        startErrand(Errand::Favourite);
}

std::optional<std::string> Explorer::bookingOrErrandLine() {
    // (The arrival panel, once opened on the way, is chosen in before anything else; on the saved
    // card's form, its rarest way to book, the booking's step nearly always: a step aside there
    // mostly left it before its booking went out.)
    const std::size_t aside = kit::visibleScreenName() == "AssureForm2ViewController" ? 12 : 5;
    if (m_booking && m_errandSteps == 0 && kit::alerts().empty() && kit::composerLines().empty() &&
        (draw(aside) != 0 || arrivalPanelUp())) {
        const std::string line = bookingStep();
        if (!line.empty())
            return line;
    }
    if (m_errandSteps > 0 && kit::alerts().empty() && kit::composerLines().empty() && draw(6) != 0) {
        --m_errandSteps;
        const std::string line = errandStep();
        if (!line.empty())
            return line;
    }
    return std::nullopt;
}

std::optional<std::string> Explorer::typingLine(std::size_t kind) {
    if ((kind >= 600 && kind < 700) ||
        (kind < 600 && ui::Responder::currentFirstResponder() != nullptr && draw(3) != 0)) {
        if (ui::Responder::currentFirstResponder() != nullptr) {
            const ui::TextField* field = ui::test::editingField();
            const ui::TextView* textView = field ? nullptr : ui::test::editingTextView();
            if ((field || textView) && draw(6) == 0) {
                const std::string key = errandMoves::returnKey(
                    static_cast<int>(field ? field->returnKeyType() : textView->returnKeyType()));
                if (!key.empty())
                    return key;
            }
            // A text view (a feedback, a comment) takes words, now and then something it must bear.
            if (textView) {
                const std::vector<std::string>& words =
                    draw(3) != 0 ? errandMoves::sentences() : FieldKind::bad(FieldKind::Place);
                return "type " + commandQuoted(words[draw(words.size())]);
            }
            if (editingKind() == FieldKind::Code && draw(2) == 0)
                return "type-sms 10012345601";
            return "type " + commandQuoted(typedText());
        }
        if (std::shared_ptr<ui::Window> window = kit::keyWindow()) {
            for (const auto& bar : ui::test::findViews<ui::SearchBar>(*window))
                if (reachable(*bar, true))
                    return "type " + commandQuoted(typedText());
        }
    }
    return std::nullopt;
}

std::string Explorer::userLine() {
    const std::size_t kind = draw(1000);
    const std::vector<std::string> alerts = [] {
        std::vector<std::string> buttons;
        const std::vector<ui::test::AlertInfo> open = kit::alerts();
        if (!open.empty())
            for (const std::string& button : open.back().buttons)
                buttons.push_back("press " + commandQuoted(button));
        return buttons;
    }();
    if (!alerts.empty() && kind < 900)
        return alerts[draw(alerts.size())];
    // A composer over the app takes the screen until the user leaves it.
    if (!kit::composerLines().empty() && kind < 900) {
        static const char* const ends[] = {"compose sent", "compose cancelled", "compose failed"};
        return ends[draw(std::size(ends))];
    }
    if (photos::ImagePickerController::current() && kind < 500)
        return "camera";
    // A field being edited is mostly typed into, as a user would.
    if (std::optional<std::string> line = typingLine(kind))
        return *line;
    if (kind < 600) {
        // A list on show is scrolled to its end now and then (its further pages).
        if (kind < 100 && m_listShown)
            return "scroll-to-end";
        std::vector<std::string> actions = screenActions();
        if (kind < 200) {
            const std::vector<std::string> more = phoneActions();
            actions.insert(actions.end(), more.begin(), more.end());
        }
        if (!actions.empty())
            return pickFavouringNew(actions);
    }
    if (kind < 760) {
        const std::size_t tab = draw(6);
        return tab == 5 ? "tap-tab camera" : "tap-tab " + std::to_string(tab + 1);
    }
    if (kind < 900) {
        static const char* const moves[] = {"back",          "back",          "drag-back",
                                            "scroll-to-end", "scroll-to-end", "pull"};
        return moves[draw(std::size(moves))];
    }
    if (kind < 960) {
        static const char* const waits[] = {"wait 1", "wait 1", "wait 5", "wait 30", "wait 70"};
        return waits[draw(std::size(waits))];
    }
    if (kind < 975)
        return kOpenedLinks[draw(std::size(kOpenedLinks))];
    if (kind < 985)
        return kPushes[draw(std::size(kPushes))];
    if (kind < 995)
        return "background";
    // A new launch waits for its own requests: a held one is let go first.
    if (m_faults.holding())
        return releaseHeld();
    return "relaunch";
}

std::vector<std::string> Explorer::screenActions() {
    std::vector<std::string> actions;
    std::set<std::string> done;
    for (const std::string& text : kit::visibleTexts()) {
        // A text holding the service's address would not read the same in another run.
        if (!printable(text) || text.find("://") != std::string::npos || !done.insert(text).second)
            continue;
        const auto views = ui::test::findVisibleViewsWithText(text);
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (reachable(*views[i], true))
                actions.push_back("tap " + commandQuoted(text) + (i == 0 ? "" : " " + std::to_string(i + 1)));
        }
    }
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return actions;
    // Controls that show no text, by their action.
    for (const auto& control : ui::test::findViews<ui::Control>(*window)) {
        if (!control->isEnabled() || !control->isEffectivelyVisible() || !reachable(*control, false))
            continue;
        const auto names = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (names.empty() || names.front().find_first_of(" []\"") != std::string::npos)
            continue;
        const std::string line = "tap [" + names.front() + "]";
        if (done.insert(line).second)
            actions.push_back(line);
    }
    return actions;
}

std::string Explorer::typedText() {
    // Mostly what the field asks for (the member's own login among it), else something it must refuse.
    const FieldKind::Kind kind = editingKind().value_or(FieldKind::Place);
    const std::vector<std::string>& values = draw(3) != 0 ? FieldKind::good(kind) : FieldKind::bad(kind);
    return values[draw(values.size())];
}

std::string Explorer::pickFavouringNew(const std::vector<std::string>& actions) {
    const std::string screen = kit::visibleScreenName();
    std::vector<std::string> untried;
    for (const std::string& action : actions)
        if (m_tried.find(screen + "\t" + action) == m_tried.end())
            untried.push_back(action);
    if (!untried.empty() && draw(4) != 0)
        return untried[draw(untried.size())];
    // Else the less tried the likelier: each is drawn against 1 / (1 + times tried).
    int least = 1 << 30;
    for (const std::string& action : actions) {
        const auto found = m_tried.find(screen + "\t" + action);
        least = std::min(least, found == m_tried.end() ? 0 : found->second);
    }
    std::vector<std::string> fewest;
    for (const std::string& action : actions) {
        const auto found = m_tried.find(screen + "\t" + action);
        if ((found == m_tried.end() ? 0 : found->second) <= least + 1)
            fewest.push_back(action);
    }
    return draw(2) == 0 ? actions[draw(actions.size())] : fewest[draw(fewest.size())];
}

void Explorer::fillForm() {
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return;
    const bool feedback = kit::visibleScreenName() == "FeedBackViewController";
    // An empty text view (a feedback, a comment) first: a few words, long enough for a comment,
    // then its return key, which puts the keyboard away.
    for (const auto& textView : ui::test::findViews<ui::TextView>(*window)) {
        if (!textView->isEditable() || !textView->text().empty() || !reachable(*textView, false))
            continue;
        const std::vector<std::string>& words = errandMoves::sentences();
        m_planned.push_back(kTextViewMark);
        m_planned.push_back("type " + commandQuoted(words[draw(words.size())]));
        m_planned.push_back(kKeyboardAwayMark);
        break;
    }
    for (const auto& field : ui::test::findViews<ui::TextField>(*window)) {
        if (!field->isEnabled() || !reachable(*field, false))
            continue;
        // The feedback's check code is read off its screen (type-code), below.
        if (feedback && field->placeholder() == "请输入验证码")
            continue;
        const FieldKind::Kind kind = FieldKind::of(*field);
        // A member's own number the booking form filled in is not a phone's: it is typed again.
        const bool retype = kind == FieldKind::Mobile && field->text().rfind("100", 0) == 0;
        if (retype && ui::test::findVisibleViewsWithText(field->text()).size() == 1) {
            m_planned.push_back("tap " + commandQuoted(field->text()));
            m_planned.push_back("clear");
            m_planned.push_back("type " + commandQuoted(FieldKind::good(kind).front()));
            continue;
        }
        if (!field->text().empty())
            continue;
        if (!field->placeholder().empty() &&
            ui::test::findVisibleViewsWithText(field->placeholder()).size() == 1) {
            m_planned.push_back("tap " + commandQuoted(field->placeholder()));
        } else {
            m_planned.push_back(tapAt(*field));
        }
        const std::vector<std::string>& values = FieldKind::good(kind);
        // The member's own login first: the one the stand-in signs in.
        m_planned.push_back("type " + commandQuoted(values[draw(4) == 0 ? draw(values.size()) : 0]));
    }
    // The feedback's check code, read off its screen, and its button (under the keyboard
    // while one shows).
    if (feedback && !m_planned.empty()) {
        if (ui::test::findVisibleViewsWithText("请输入验证码").size() == 1) {
            m_planned.push_back("tap \"请输入验证码\"");
            m_planned.push_back("type-code");
        }
        m_planned.push_back(kKeyboardAwayMark);
        m_planned.push_back("tap [surefeedback]");
        return;
    }
    if (m_planned.empty())
        return;
    for (const auto& control : ui::test::findViews<ui::Control>(*window)) {
        const auto names = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (!names.empty() && names.front() == "login" && reachable(*control, false)) {
            m_planned.push_back("tap [login]");
            return;
        }
    }
    // A booking form's own button, mostly: its fields were just filled in (on the way to a
    // booking, the booking's own steps choose the arrival time first).
    const auto submit = ui::test::findVisibleViewsWithText("提交订单");
    if (!m_booking && submit.size() == 1 && reachable(*submit.front(), true) && draw(3) != 0)
        m_planned.push_back("tap \"提交订单\"");
}

std::vector<std::string> Explorer::phoneActions() {
    std::vector<std::string> actions;
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return actions;
    // Fields that show no text are tapped where they are.
    for (const auto& field : ui::test::findViews<ui::TextField>(*window)) {
        if (!field->text().empty() || !field->placeholder().empty() || !field->isEnabled() ||
            !reachable(*field, false))
            continue;
        actions.push_back(tapAt(*field));
    }
    // Text views (a feedback's, a comment's) likewise: a finger starts editing them.
    for (const auto& textView : ui::test::findViews<ui::TextView>(*window)) {
        if (textView->isEditable() && textView->text().empty() && reachable(*textView, false))
            actions.push_back(tapAt(*textView));
    }
    // The map: a long press somewhere on it, one of its pins.
    if (std::shared_ptr<map::MapView> map = mapPage::visibleMap()) {
        const ui::Rect rect = ui::test::visibleRectOnScreen(*map);
        if (!rect.isEmpty()) {
            const int x = static_cast<int>(rect.origin.x + rect.size.width * (1 + draw(3)) / 4);
            const int y = static_cast<int>(rect.origin.y + rect.size.height * (1 + draw(3)) / 4);
            actions.push_back("long-press " + std::to_string(x) + " " + std::to_string(y));
        }
        const std::size_t pins = map->annotations().size();
        for (std::size_t pin = 1; pin <= std::min<std::size_t>(pins, 5); ++pin)
            actions.push_back("tap-pin " + std::to_string(pin));
    }
    // A row of the list in view swiped (its delete button).
    const auto tables = ui::test::findViews<ui::TableView>(*window);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        if (ui::test::visibleRectOnScreen(**it).isEmpty() || (*it)->numberOfSections() < 1)
            continue;
        const int rows = std::min((*it)->numberOfRowsInSection(0), 3);
        for (int row = 0; row < rows; ++row)
            actions.push_back("swipe-row " + std::to_string(row + 1));
        break;
    }
    return actions;
}

void Explorer::startErrand(Errand errand) {
    m_errandSteps = kErrandSteps;
    m_errand = errand;
    m_wordedDelete = false;
    m_openNewestOrder = false;
    m_lookOnly = false;
    m_orderRowTapped.clear();
    m_errandTaken.clear();
}

std::string Explorer::takePlanned() {
    while (!m_planned.empty()) {
        std::string line = std::move(m_planned.front());
        m_planned.erase(m_planned.begin());
        // A mark is aimed now; one with nothing to aim at is passed over.
        if (line == kTextViewMark) {
            line = errandMoves::tapIntoEmptyTextView();
        } else if (line == kKeyboardAwayMark) {
            line = errandMoves::keyboardAway();
        } else if (line.rfind(kFaceMark, 0) == 0) {
            const std::size_t row = std::stoul(line.substr(kFaceMark.size()));
            const std::vector<std::vector<std::string>> rows = errandMoves::faceRows();
            line =
                row < rows.size() && !rows[row].empty() ? rows[row][draw(rows[row].size())] : std::string();
        }
        if (!line.empty())
            return line;
    }
    return {};
}

bool Explorer::errandTry(const std::string& what, int most) {
    for (int i = 0; i < most; ++i)
        if (m_errandTaken.insert(what + " " + std::to_string(i)).second)
            return true;
    return false;
}

std::string Explorer::firstUntaken(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (m_bookingTaken.insert(line).second)
            return line;
    }
    return {};
}

} // namespace lirvo::explorer
