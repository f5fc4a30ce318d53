#include "explorer/OutcomeInvariant.h"

#include "core/FileSystem.h"
#include "core/ValueText.h"
#include "explorer/CaptionedLabel.h"
#include "explorer/ListStateInvariant.h"
#include "hotel/BookingOutcomes.h"
#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderViewController.h"
#include "launcher/KitDriver.h"
#include "passes/Pass.h"
#include "passes/PassLibrary.h"
#include "review/CustomUploadView.h"
#include "review/MyCommentFormViewController.h"
#include "review/PUFirstViewController.h"
#include "shell/ChangeOutcomeTable.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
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
#include <cmath>
#include <cstdio>

namespace lirvo::explorer {

namespace kit = launcher::kit;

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

// What became of `request`, told as its fate: one the stand-in still holds has not reached the
// service, though it may yet.
std::string fateWord(const booking::LoggedRequest& request, OutcomeInvariant::Fate fate) {
    if (fate == OutcomeInvariant::Fate::kUntold && !request.served &&
        OutcomeInvariant::heldAtTheService(request))
        return "held by the stand-in, not served yet (it may still reach the service)";
    return fateWord(fate);
}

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

constexpr const char* kPassPath = "/v20/passBook.php";

const OutcomeRow& rowFor(const ChangeOutcomeTable& table, OutcomeInvariant::Fate fate) {
    switch (fate) {
    case OutcomeInvariant::Fate::kSaidYes:
        return table.done;
    case OutcomeInvariant::Fate::kSaidNo:
        return table.refused;
    case OutcomeInvariant::Fate::kNotTaken:
    case OutcomeInvariant::Fate::kUntold:
        break;
    }
    // It went out whole (the stand-in logged it): the service may have acted.
    return table.unknown;
}

const char* rowName(OutcomeInvariant::Fate fate) {
    switch (fate) {
    case OutcomeInvariant::Fate::kSaidYes:
        return "done";
    case OutcomeInvariant::Fate::kSaidNo:
        return "refused";
    case OutcomeInvariant::Fate::kNotTaken:
    case OutcomeInvariant::Fate::kUntold:
        break;
    }
    return "unknown";
}

const char* stepWords(OutcomeStep step) {
    switch (step) {
    case OutcomeStep::kStays:
        return "the screen stays";
    case OutcomeStep::kShowsChange:
        return "the screen shows the change";
    case OutcomeStep::kCloses:
        return "the screen closes";
    case OutcomeStep::kShowsResult:
        return "the result screen comes";
    case OutcomeStep::kReadsAgain:
        return "what it changed is read again";
    case OutcomeStep::kTellsThenReads:
        return "the screen tells it, then reads again";
    case OutcomeStep::kAsksFirst:
        return "the screen stays and asks before sending again";
    case OutcomeStep::kCountsDown:
        return "the code button counts down";
    case OutcomeStep::kMarksPhoto:
        return "the photo's tile shows the outcome";
    }
    return "";
}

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

// Whether a logged request is still waiting at the stand-in (held, no answer yet): the app may yet
// hear of it.
bool stillPending(const booking::LoggedRequest& request) {
    return request.status == 0 &&
           std::all_of(request.scriptMarks.begin(), request.scriptMarks.end(), [](const std::string& mark) {
               return mark == "held" || mark.rfind("delayed", 0) == 0;
           });
}

// Whether the pass download's reply reached the app as the service's pass: its own answer, whole
// (a rewrite of a JSON body leaves a pass as it is), and no JSON (a refusal is one).
bool passReachedWhole(const booking::LoggedRequest& request) {
    if (request.status != 200 || !request.served)
        return false;
    for (const std::string& mark : request.scriptMarks)
        if (mark != "held" && mark.rfind("delayed", 0) != 0 && mark.rfind("rewritten", 0) != 0)
            return false;
    return request.replyBody.empty() ||
           nlohmann::json::parse(request.replyBody, nullptr, false).is_discarded();
}

std::string passFateWords(const booking::LoggedRequest& request) {
    return passReachedWhole(request) ? "the pass of order " + request.param("orderid") + " reached the app"
                                     : "no pass reached the app";
}

// The pass files in the app's Library folder, by name, with their bytes.
std::map<std::string, std::string> storedPassFiles() {
    std::map<std::string, std::string> files;
    const std::string folder = core::FileSystem::libraryDirectory();
    if (auto names = core::FileSystem::contentsOfDirectory(folder)) {
        for (const std::string& name : *names) {
            if (!name.ends_with(".pkpass"))
                continue;
            if (auto bytes = core::FileSystem::readFile(folder + "/" + name))
                files[name] = core::stringFromBytes(*bytes);
        }
    }
    return files;
}

// A stored pass file's serial number; empty when it is no pass.
std::string serialOf(const std::string& bytes) {
    const std::shared_ptr<passes::Pass> pass = passes::Pass::initWithData(core::bytesFromString(bytes));
    return pass ? pass->serialNumber() : std::string();
}

// The upload's file name for a tile's photo, as the tile names it.
std::string uploadNameOf(const UploadRequestRecord& record) {
    char time[64];
    std::snprintf(time, sizeof time, "%f", CustomUploadView::photoTime(record.DateTime));
    return record.userid + "__" + record.sid + "__" + record.orderid + "__" + time;
}

const char* photoStatusWords(int status) {
    if (status == 2)
        return "uploaded";
    if (status >= 3 && status < PhotoRecord::kMayBeStored)
        return "failed";
    return status == PhotoRecord::kMayBeStored ? "may be stored" : "not sent";
}

std::string described(const booking::LoggedRequest& request) {
    std::string marks;
    for (const std::string& mark : request.scriptMarks)
        marks += (marks.empty() ? "" : ", ") + mark;
    return "request " + std::to_string(request.sequence) + " (" + std::to_string(request.status) +
           (marks.empty() ? std::string() : ", " + marks) + ")";
}

} // namespace

bool OutcomeInvariant::heldAtTheService(const booking::LoggedRequest& request) {
    return std::find(request.scriptMarks.begin(), request.scriptMarks.end(), "held") !=
           request.scriptMarks.end();
}

std::optional<long long> OutcomeInvariant::isokOf(const std::string& replyBody) {
    const nlohmann::json reply = bodyOf(replyBody);
    if (!reply.is_object() || !reply.contains("isok"))
        return std::nullopt;
    const nlohmann::json& isok = reply["isok"];
    if (isok.is_number_float()) {
        // Whole, finite and small enough to convert (the service's reading guards the same).
        const double value = isok.get<double>();
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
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

void OutcomeInvariant::beforeStep(const std::string& line) {
    m_alertsBefore = alertKeys();
    m_screenBefore = kit::visibleScreen();
    m_lineBefore = line;
    m_rowsBefore = guestRowsOnShow();
    std::tie(m_cancelBefore, m_stateBefore) = detailOnShow();
    m_codeBefore = codeButtonTitle();
    m_passFilesBefore = storedPassFiles();
    m_passViewsBefore = passes::PassLibrary::shared().presentations().size();
}

std::optional<std::string> OutcomeInvariant::afterStep() {
    if (!m_requests)
        return std::nullopt;
    if (std::optional<std::string> broken = checkBookingResult())
        return broken;
    if (std::optional<std::string> broken = checkSteps())
        return broken;
    if (std::optional<std::string> broken = checkPhotoTiles())
        return broken;
    if (std::optional<std::string> broken = checkPass())
        return broken;
    return checkAlerts();
}

std::optional<std::string> OutcomeInvariant::checkPhotoTiles() {
    if (const auto screen = std::dynamic_pointer_cast<PUFirstViewController>(kit::visibleScreen());
        screen && std::none_of(m_photoScreens.begin(), m_photoScreens.end(),
                               [&screen](const auto& seen) { return seen.lock() == screen; }))
        m_photoScreens.push_back(screen);
    std::erase_if(m_photoScreens, [](const auto& seen) { return seen.expired(); });
    std::erase_if(m_photosJudged, [](const auto& judged) { return judged.first.expired(); });
    if (m_photoScreens.empty())
        return std::nullopt;
    const std::vector<booking::LoggedRequest> uploads = m_requests(CustomUploadView::kPath);
    for (const auto& seen : m_photoScreens) {
        const auto screen = std::static_pointer_cast<PUFirstViewController>(seen.lock());
        if (!screen || !screen->isViewLoaded())
            continue;
        for (int index = 0; index < static_cast<int>(screen->allArray()->size()); ++index) {
            const std::shared_ptr<CustomUploadView> tile = screen->tileAt(index);
            if (!tile || !tile->dic() || !tile->requestDic())
                continue;
            const std::shared_ptr<PhotoRecord>& photo = tile->dic();
            // Not told yet (not sent, or on its way).
            if (photo->status < 2)
                continue;
            auto judged = std::find_if(m_photosJudged.begin(), m_photosJudged.end(),
                                       [&photo](const auto& each) { return each.first.lock() == photo; });
            if (judged == m_photosJudged.end()) {
                m_photosJudged.emplace_back(std::weak_ptr<const void>(photo), 0);
                judged = std::prev(m_photosJudged.end());
            }
            // Its newest upload not judged yet, by the file name the tile gives it (tiles whose photos
            // share a name are told apart only when their uploads met the same fate).
            const std::string name = uploadNameOf(*tile->requestDic());
            std::vector<const booking::LoggedRequest*> mine;
            for (const booking::LoggedRequest& upload : uploads)
                if (upload.sequence > judged->second && !upload.files.empty() &&
                    upload.files.front().fileName == name)
                    mine.push_back(&upload);
            if (mine.empty()) {
                // Marked uploaded with none of its uploads since the last one judged (or ever).
                if (photo->status == 2 && judged->second == 0)
                    return "the stay photo's tile " + std::to_string(index + 1) +
                           " is marked uploaded and none of its uploads reached the service";
                continue;
            }
            const booking::LoggedRequest& last = *mine.back();
            if (stillPending(last))
                continue;
            judged->second = last.sequence;
            if (heldAtTheService(last))
                continue;
            const Fate fate = fateOf(last, false);
            if (std::any_of(mine.begin(), mine.end(), [fate](const auto* each) {
                    return !heldAtTheService(*each) && fateOf(*each, false) != fate;
                }))
                continue;
            const bool fits = fate == Fate::kSaidYes ? photo->status == 2
                              : fate == Fate::kSaidNo
                                  ? photo->status >= 3 && photo->status < PhotoRecord::kMayBeStored
                                  : photo->status == PhotoRecord::kMayBeStored;
            if (!fits)
                return "the stay photo's tile " + std::to_string(index + 1) + " is marked " +
                       photoStatusWords(photo->status) + " (status " + std::to_string(photo->status) +
                       ") after " + described(last) + ": " + fateWord(last, fate) + ", and its row (" +
                       rowName(fate) + ") marks it " +
                       (fate == Fate::kSaidYes  ? "uploaded"
                        : fate == Fate::kSaidNo ? "failed"
                                                : "may be stored");
        }
    }
    return std::nullopt;
}

std::optional<std::string> OutcomeInvariant::checkPass() {
    std::vector<booking::LoggedRequest> requests = m_requests(kPassPath);
    std::size_t& judged = m_judgedUpTo[kPassPath];
    std::erase_if(requests,
                  [judged](const booking::LoggedRequest& request) { return request.sequence <= judged; });
    // The newest download not judged: what the app may have heard last.
    const booking::LoggedRequest* last = requests.empty() ? nullptr : &requests.back();
    // Judged once it ended at the stand-in (one still held may yet be answered).
    for (const booking::LoggedRequest& request : requests)
        if (!stillPending(request))
            judged = std::max(judged, request.sequence);
    const bool whole = last && passReachedWhole(*last);
    const std::string after = last ? "after " + described(*last) + ": " + passFateWords(*last)
                                   : std::string("with no pass asked for");
    // The stored pass is replaced only by the order's pass as the service gave it.
    const std::map<std::string, std::string> files = storedPassFiles();
    for (const auto& [name, bytes] : files) {
        const auto before = m_passFilesBefore.find(name);
        if (before != m_passFilesBefore.end() && before->second == bytes)
            continue;
        const std::string serial = serialOf(bytes);
        if (whole && !serial.empty() && serial == last->param("orderid"))
            continue;
        return "the stored pass " + name + " changed (now " +
               (serial.empty() ? std::string("no pass") : "the pass of order " + serial) + ") " + after;
    }
    const std::vector<passes::PassLibrary::Presentation> shown =
        passes::PassLibrary::shared().presentations();
    if (shown.size() <= m_passViewsBefore)
        return std::nullopt;
    // The order detail it shows over: its record's "id" is the pass's serial.
    std::shared_ptr<OrderDetailsViewController> detail =
        std::dynamic_pointer_cast<OrderDetailsViewController>(m_screenBefore.lock());
    for (ui::ViewController* screen : kit::visibleChain())
        if (!detail)
            if (auto* found = dynamic_cast<OrderDetailsViewController*>(screen))
                detail = std::dynamic_pointer_cast<OrderDetailsViewController>(found->shared_from_this());
    if (!detail)
        return std::nullopt;
    const std::string id = core::textOrEmpty(detail->detailDic()["id"]);
    for (std::size_t i = m_passViewsBefore; i < shown.size(); ++i) {
        for (const std::string& serial : shown[i].serialNumbers)
            if (serial != id)
                return "the add-pass view shows the pass of order " + serial + " over the detail of order " +
                       id;
    }
    if (last) {
        if (!whole || last->param("orderid") != id)
            return "the add-pass view shows " + after;
        return std::nullopt;
    }
    if (std::none_of(m_passFilesBefore.begin(), m_passFilesBefore.end(),
                     [&id](const auto& file) { return serialOf(file.second) == id; }))
        return "the add-pass view shows with no pass asked for and none of order " + id + " stored";
    return std::nullopt;
}

std::optional<std::string> OutcomeInvariant::checkSteps() {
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
            for (const booking::LoggedRequest& read : m_requests("/v20/userGetCommonGuest.php"))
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
OutcomeInvariant::checkNothingSent(const ChangeOutcomeTable& table,
                                   const std::shared_ptr<ui::ViewController>& before) {
    if (kit::visibleScreen() != before)
        return std::nullopt;
    // Its not-sent text told (a text of its own, shared with a refusal at most): the alert's button
    // must leave the screen as it was.
    if (table.notSent.text) {
        for (const ui::test::AlertInfo& alert : kit::alerts()) {
            if (std::find(m_alertsBefore.begin(), m_alertsBefore.end(), alertKey(alert)) !=
                    m_alertsBefore.end() ||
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
            seen += (seen.empty() ? "" : "; ") + described(request) + ": " +
                    fateWord(request, fateOf(request, true));
        return "the result screen says the order " + id +
               " was booked and no booking answer said yes naming it (" + seen + ")";
    }
    // None reached the service: its row (not sent) says the form stays.
    if (bookings.empty())
        return std::string("the result screen says the booking failed and none of it reached the service, "
                           "whose row (not sent) says ") +
               stepWords(BookingOutcomes::kTable.notSent.then);
    const booking::LoggedRequest& last = bookings.back();
    const Fate fate = fateOf(last, true);
    // The refusal screen comes only for a refusal: any other answer, once the booking went out
    // whole, asks before it is sent again.
    if (rowFor(BookingOutcomes::kTable, fate).then == OutcomeStep::kShowsResult && fate != Fate::kSaidYes)
        return std::nullopt;
    return std::string("the result screen says the booking failed and ") + fateWord(last, fate) + " (" +
           described(last) + "), whose row (" + rowName(fate) + ") says " +
           stepWords(rowFor(BookingOutcomes::kTable, fate).then);
}

bool OutcomeInvariant::guestsReadShowsIt(const booking::LoggedRequest& change) const {
    if (change.path != CustomerViewController::kDeleteOutcomes.path)
        return false;
    // The guests read after it, as the screen read them again.
    const std::vector<booking::LoggedRequest> reads = m_requests("/v20/userGetCommonGuest.php");
    const booking::LoggedRequest* read = nullptr;
    for (const booking::LoggedRequest& each : reads)
        if (each.sequence > change.sequence && each.param("userid") == change.param("userid"))
            read = &each;
    if (!read || read->status != 200)
        return false;
    std::vector<ListStateInvariant::GuestRow> rows;
    if (ListStateInvariant::guestsOf(*read, &rows) == ListStateInvariant::Read::kNone)
        return false;
    // The guest the app held, by the id it sent, no longer listed: only a list whose every guest
    // carries an id shows that, since an entry without one may be that very guest.
    const nlohmann::json reply = bodyOf(read->replyBody);
    if (!reply.is_object() || !reply.contains("result") || !reply["result"].is_array())
        return false;
    const std::string gid = change.param("gid");
    for (const nlohmann::json& entry : reply["result"]) {
        if (!entry.is_object() || !entry.contains("id"))
            return false;
        const nlohmann::json& id = entry["id"];
        std::string text;
        if (id.is_string())
            text = id.get<std::string>();
        else if (id.is_number_integer())
            text = std::to_string(id.get<long long>());
        if (text.empty() || text == gid)
            return false;
    }
    return true;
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
                // read again shows it: the last request's, or an earlier one's (an add whose answer
                // was cut after the service acted, found by the read after a later one that failed).
                const std::vector<booking::LoggedRequest> all = m_requests(table->path);
                const bool readAgain =
                    table->unknown.then == OutcomeStep::kReadsAgain &&
                    std::any_of(all.begin(), all.end(), [](const booking::LoggedRequest& request) {
                        return request.served && fateOf(request, false) == Fate::kUntold;
                    });
                const bool readShowsIt =
                    table->unknown.then == OutcomeStep::kReadsAgain && guestsReadShowsIt(requests.back());
                if (const Fate fate = fateOf(requests.back(), false);
                    fate != Fate::kSaidYes &&
                    !((fate == Fate::kUntold || fate == Fate::kNotTaken) && (readAgain || readShowsIt)))
                    return told + " says " + table->path + " was done and " +
                           fateWord(requests.back(), fate) + " (" + described(requests.back()) + ")";
            } else if (!requests.empty()) {
                if (const Fate fate = fateOf(requests.back(), false);
                    fate == Fate::kSaidYes || fate == Fate::kUntold)
                    return told + " says " + table->path + " failed and " + fateWord(requests.back(), fate) +
                           " (" + described(requests.back()) + ")";
            }
            break;
        }
    }
    m_alertsBefore = alertKeys();
    return checkAlertsTogether();
}

std::optional<std::string> OutcomeInvariant::checkAlertsTogether() {
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    std::erase_if(m_alertRequests, [&alerts](const auto& entry) {
        return std::none_of(alerts.begin(), alerts.end(), [&entry](const ui::test::AlertInfo& alert) {
            return alertKey(alert) == entry.first;
        });
    });
    enum class Says { kDone, kOther, kUnknown };
    struct Told {
        std::string text;
        std::string path;
        std::size_t request;
        Says says;
        const ChangeOutcomeTable* table;
    };
    std::vector<Told> told;
    for (const ui::test::AlertInfo& alert : alerts) {
        const std::string key = alertKey(alert);
        const auto says = [&alert](const char* text) {
            return text && (alert.message == text || alert.title == text);
        };
        for (const ChangeOutcomeTable* table : kAlertTables) {
            const bool done = says(table->done.text);
            const bool unknown = says(table->unknown.text);
            const bool other =
                says(table->refused.text) || says(table->notSent.text) || says(table->notThere);
            if (!done && !unknown && !other)
                continue;
            const std::string path = table->path;
            auto& requests = m_alertRequests[key];
            if (!requests.contains(path)) {
                const std::vector<booking::LoggedRequest> logged = m_requests(path);
                requests[path] = logged.empty() ? 0 : logged.back().sequence;
            }
            const std::string text = "「" + (alert.message.empty() ? alert.title : alert.message) + "」";
            // (A text two rows share is read as the one that conflicts with done least.)
            told.push_back({text, path, requests[path],
                            done && !unknown && !other ? Says::kDone
                            : unknown                  ? Says::kUnknown
                                                       : Says::kOther,
                            table});
        }
    }
    for (const Told& done : told) {
        if (done.says != Says::kDone)
            continue;
        for (const Told& other : told) {
            if (other.says == Says::kDone || other.path != done.path || other.request != done.request)
                continue;
            const std::vector<booking::LoggedRequest> logged = m_requests(done.path);
            const auto request =
                std::find_if(logged.begin(), logged.end(), [&done](const booking::LoggedRequest& each) {
                    return each.sequence == done.request;
                });
            // A read again that failed after a done the service said yes to: the change stands, the list
            // is what could not be read.
            if (other.says == Says::kUnknown && other.table->unknown.then == OutcomeStep::kReadsAgain &&
                request != logged.end() && fateOf(*request, false) == Fate::kSaidYes)
                continue;
            return done.text + " says " + done.path + " was done and " + other.text +
                   " says otherwise, on show together for the same request (" +
                   (request == logged.end()
                        ? std::string("none reached the service")
                        : described(*request) + ": " + fateWord(*request, fateOf(*request, false))) +
                   ")";
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
