// The transcript: after each step its header, its notes and what the user
// sees (screen, bar, texts, rows, map, composer, alerts), then what went to
// the service and the outside interfaces, as text that is the same on every run.
#include "launcher/Launcher.h"

#include "connect/HeronOAuth.h"
#include "connect/SharedUDIDScheme.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/UserDefaults.h"
#include "foundation/encoding/BinaryText.h"
#include "launcher/KitDriver.h"
#include "launcher/LauncherText.h"
#include "launcher/MapPage.h"
#include "launcher/TextMatch.h"
#include "passes/PassLibrary.h"
#include "service/MyLirvoObject.h"
#include "shell/PlaceholderScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>

namespace lirvo::launcher {

using launcherText::join;
using launcherText::oneLine;
using launcherText::replaceAll;
using world::KiteStandIn;

namespace {

constexpr const char* kServicePlaceholder = "<service>";
// How wide the texts' lines may be (terminal columns).
constexpr std::size_t kTextsColumns = 100;

// The outside interfaces the app calls, in the order they print.
struct OutsideInterface {
    const char* name;
    std::vector<std::string> (*calls)();
};

std::vector<std::string> passLibraryCalls() {
    return passes::PassLibrary::shared().recordedCalls();
}

const OutsideInterface kOutsideInterfaces[] = {
    {"HeronOAuth", &HeronOAuth::recordedCalls},
    {"Maps", &mapPage::handOffs},
    {"PassLibrary", &passLibraryCalls},
};

// Base64 values ("=<base64>" up to "&", ":", white space or the end) whose text
// holds `address`: the address is replaced by the service placeholder and
// the text encoded again, so the line reads the same on every run.
std::string maskAddressInBase64(std::string text, const std::string& address) {
    static const std::regex field("=([A-Za-z0-9+/]{8,}={0,2})(?=[&:\\s]|$)");
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator();
         ++it) {
        const std::smatch& match = *it;
        const std::optional<core::Bytes> bytes = encoding::dataWithBase64EncodedString(match[1].str());
        if (!bytes)
            continue;
        std::string decoded(bytes->begin(), bytes->end());
        if (decoded.find(address) == std::string::npos)
            continue;
        decoded = replaceAll(std::move(decoded), address, kServicePlaceholder);
        const auto at = static_cast<std::size_t>(match.position(1));
        out += text.substr(last, at - last) + encoding::base64Encoding(core::bytesFromString(decoded));
        last = at + static_cast<std::size_t>(match.length(1));
    }
    return last == 0 ? text : out + text.substr(last);
}

} // namespace

std::size_t Launcher::outsideInterfaceCount() {
    return std::size(kOutsideInterfaces);
}

std::string Launcher::stable(std::string text) const {
    if (!m_service.roomsAddress().empty())
        text = replaceAll(std::move(text), m_service.roomsAddress(), "<rooms-service>");
    text = replaceAll(std::move(text), m_service.baseAddress(), kServicePlaceholder);
    if (m_robinWeb.port() > 0)
        text = replaceAll(std::move(text), m_robinWeb.origin(), "<robin-web>");
    if (m_kite.isRunning()) {
        text = replaceAll(std::move(text), m_kite.openApiAddress(), "<kite-open-api>");
        text = replaceAll(std::move(text), m_kite.plainAddress(), "<kite-web>");
    }
    // The same service under another host name (a page's link elsewhere).
    std::string otherName = m_service.baseAddress();
    if (const std::size_t at = otherName.find("127.0.0.1"); at != std::string::npos)
        text = replaceAll(std::move(text), otherName.replace(at, 9, "localhost"), "<service-by-name>");
    // The service's address inside what the app hands to other apps: escaped
    // in a query, or inside a Base64 field (Kite's share URL).
    text =
        replaceAll(std::move(text), replaceAll(replaceAll(m_service.baseAddress(), ":", "%3A"), "/", "%2F"),
                   kServicePlaceholder);
    text = maskAddressInBase64(std::move(text), m_service.baseAddress());
    // A device identifier is new in every fresh home.
    static const std::regex uuid(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    // So is the shared device id: that id, wherever it shows, and no other
    // text of its shape (an upload's digest stays as sent).
    rememberDeviceId();
    for (const std::string& id : m_deviceIds)
        text = replaceAll(std::move(text), id, "<device-id>");
    return std::regex_replace(text, uuid, "<uuid>");
}

void Launcher::rememberDeviceId() const {
    if (!m_running)
        return;
    const core::Value own = core::UserDefaults::standard().object(SharedUDIDScheme::kDefaultsKey);
    if (!own.isDictionary() || !own[SharedUDIDScheme::kIdentifierKey].isString())
        return;
    const std::string id = own[SharedUDIDScheme::kIdentifierKey].asString();
    if (id.size() < 8)
        return;
    std::string upper = id;
    std::string lower = id;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& form : {id, upper, lower})
        if (std::find(m_deviceIds.begin(), m_deviceIds.end(), form) == m_deviceIds.end())
            m_deviceIds.push_back(form);
}

void Launcher::printStep(const std::string& header, const std::vector<std::string>& notes) {
    ++m_step;
    // The clock moves by animation lengths worked out in floating point, so a
    // step can end a fraction of a microsecond short of a whole second, or
    // past it, by the order things ran in: shown to the nearest millisecond.
    const double now = std::round(core::Clock::now().timeIntervalSince1970() * 1000) / 1000;
    m_out << "== " << m_step << ". " << stable(header)
          << " == " << core::dates::format(core::Date(now), "yyyy-MM-dd HH:mm:ss") << "\n";
    for (const auto& note : notes)
        m_out << stable(note) << "\n";
    // What the Kite session heard during this step (an answer can arrive
    // during a tap or a wait as well as during a kite step).
    for (const auto& note : m_kiteApi.takeNotes())
        m_out << stable(note) << "\n";
    printScreen();
    printRequests();
    printOutsideCalls();
    m_out.flush();
}

void Launcher::printScreen() {
    if (!m_running) {
        m_out << "app: not running\n";
        m_screenShown.clear();
        return;
    }
    std::vector<std::string> lines = screenLines();
    // A screen the step left as it was says so in one line, so what changed stands out; a step
    // that changes any of it prints it whole, so each such step reads on its own. A dump prints it
    // whole always.
    if (!m_wholeScreenNext && !m_screenShown.empty() && lines == m_screenShown) {
        m_out << "screen: unchanged (as in step " << m_screenShownAt << ")\n";
        return;
    }
    m_wholeScreenNext = false;
    for (const std::string& line : lines)
        m_out << line << "\n";
    m_screenShown = std::move(lines);
    m_screenShownAt = m_step;
}

std::vector<std::string> Launcher::screenLines() {
    std::vector<std::string> out;
    std::string screen = kit::visibleScreenName();
    std::string line = "screen: " + (screen.empty() ? std::string("(none)") : screen);
    if (auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(kit::visibleScreen())) {
        line += " (placeholder";
        if (!placeholder->values().empty())
            line += ": " + placeholder->values().description();
        line += ")";
    }
    out.push_back(stable(line));
    addShellState(out);
    std::vector<std::string> covers;
    for (const kit::Cover& cover : kit::uncontrolledViews())
        covers.push_back(cover.name);
    if (!covers.empty())
        out.push_back("over it: " + join(covers, ", "));
    const std::string title = kit::title();
    if (!title.empty())
        out.push_back("title: " + stable(oneLine(title)));
    if (std::vector<std::string> items = kit::navigationBarItems(); !items.empty()) {
        for (std::string& item : items)
            item = oneLine(item);
        out.push_back(stable("bar: " + join(items, " | ")));
    }
    if (std::vector<std::string> pictures = kit::remotePictures(); !pictures.empty()) {
        for (std::string& picture : pictures)
            picture = oneLine(picture);
        out.push_back(stable("pictures: " + join(pictures, " | ")));
    }
    // A page without a title (a load that failed, one still loading) has no page line: its load
    // line says what became of it.
    for (const std::string& page : kit::webPageLines())
        if (page != "page: ")
            out.push_back(stable(oneLine(page)));
    std::vector<std::string> texts;
    // A text padded with blanks shows them, in quotes.
    for (const auto& text : kit::visibleTexts())
        texts.push_back(stable(oneLine(TextMatch::marked(text))));
    // A screen full of texts reads as lines a terminal shows whole.
    if (texts.empty())
        texts.emplace_back("(none)");
    for (std::string& line : launcherText::wrapped("texts: ", texts, kTextsColumns))
        out.push_back(std::move(line));
    // Rows wrap as texts do, each with its number as the row commands count it (`open-hotel`,
    // `book-plan`, `swipe-row`: from a section's first row, not from the first row in view), a
    // section after the first named where its rows begin, an empty row as "(empty)"; a table whose
    // rows all show no text says how many there are.
    for (const auto& rows : kit::tableRowsInView()) {
        std::vector<std::string> shown;
        int section = 0;
        for (const ui::test::RowText& row : rows) {
            std::string item;
            if (row.indexPath.section != section)
                item = "(section " + std::to_string(row.indexPath.section + 1) + ") ";
            section = row.indexPath.section;
            item += std::to_string(row.indexPath.row + 1) + ". " +
                    (row.text.empty() ? std::string("(empty)") : stable(oneLine(row.text)));
            shown.push_back(std::move(item));
        }
        if (shown.empty())
            shown.emplace_back("(none)");
        else if (std::all_of(rows.begin(), rows.end(),
                             [](const ui::test::RowText& row) { return row.text.empty(); }))
            shown = {std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows") + ", no text"};
        for (std::string& line : launcherText::wrapped("rows: ", shown, kTextsColumns))
            out.push_back(std::move(line));
    }
    // Which field the next `type` fills: a tap into another field changes the screen.
    if (std::string editing = kit::editingLine(); !editing.empty())
        out.push_back(stable(editing));
    for (const auto& map : mapPage::lines())
        out.push_back(stable(oneLine(map)));
    for (const auto& composer : kit::composerLines())
        out.push_back(stable(oneLine(composer)));
    for (const auto& alert : kit::alerts()) {
        // An alert without a title shows its message after the slash alone ("alert: / ...").
        std::string text = alert.kind + ":" + (alert.title.empty() ? "" : " " + oneLine(alert.title));
        if (!alert.message.empty())
            text += " / " + oneLine(alert.message);
        for (const auto& button : alert.buttons)
            text += " [" + button + "]";
        out.push_back(stable(text));
    }
    return out;
}

void Launcher::printRequests() {
    for (const std::string& line : kit::newPageLoads())
        m_out << stable(line) << "\n";
    const std::vector<booking::LoggedRequest> requests = m_service.takeNewRequests();
    for (const auto& request : requests) {
        std::string line = "request: " + request.method + " " + request.path;
        // An upload's query and files: names, types and sizes, never the bytes.
        if (!request.files.empty() && !request.rawQuery.empty())
            line += "?" + request.rawQuery;
        for (const auto& field : request.params().items())
            line += " " + field.name + "=" + oneLine(field.value);
        for (const auto& file : request.files)
            line += " " + file.field + "=<" + oneLine(file.fileName) + " " + file.contentType + " " +
                    std::to_string(file.size) + " bytes>";
        const bool held = std::find(request.scriptMarks.begin(), request.scriptMarks.end(), "held") !=
                          request.scriptMarks.end();
        if (request.status != 200 && !(held && request.status == 0))
            line +=
                " -> " + (request.status == 0 ? std::string("no answer") : std::to_string(request.status));
        for (const std::string& mark : request.scriptMarks)
            line += " [" + mark + "]";
        m_out << stable(line) << "\n";
    }
    // A login the step sent: whether it signed someone in, and what the screen said.
    if (m_running) {
        const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
        const std::string alert = alerts.empty() ? std::string() : kit::alertWords(alerts.front());
        m_sampleDataHints.stepEnded(m_step, requests, MyLirvoObject::sharedMyLirvoObject()->loginBool(),
                                    alert);
    }
    const std::vector<std::string> robinWeb = m_robinWeb.log();
    for (; m_robinWebSeen < robinWeb.size(); ++m_robinWebSeen)
        m_out << stable("request: robin-web " + robinWeb[m_robinWebSeen]) << "\n";
    // The Kite layer's posts (analytics, usage reports, policy) leave from
    // several threads: within one step they are listed in a fixed order.
    std::vector<std::string> kiteLines;
    for (const auto& request : m_kite.takeNewRequests()) {
        std::string line = "request: " + KiteStandIn::describe(request);
        if (request.status != 200)
            line +=
                " -> " + (request.status == 0 ? std::string("no answer") : std::to_string(request.status));
        kiteLines.push_back(stable(line));
    }
    std::stable_sort(kiteLines.begin(), kiteLines.end());
    for (const std::string& line : kiteLines)
        m_out << line << "\n";
}

void Launcher::printOutsideCalls() {
    for (std::size_t i = 0; i < std::size(kOutsideInterfaces); ++i) {
        const std::vector<std::string> calls = kOutsideInterfaces[i].calls();
        for (std::size_t n = m_callsSeen[i]; n < calls.size(); ++n)
            m_out << stable(std::string("call: ") + kOutsideInterfaces[i].name + " " + calls[n]) << "\n";
        m_callsSeen[i] = calls.size();
    }
    for (const std::string& line : m_analytics.takeNewLines())
        m_out << stable(line) << "\n";
    // The URLs the phone's applications opened (the app's among them) and what the peers did.
    for (const std::string& line : m_world.takeNewLines())
        m_out << stable(line) << "\n";
}

void Launcher::addShellState(std::vector<std::string>& out) {
    if (std::optional<kit::TabInfo> tab = kit::selectedTab()) {
        // As tap-tab counts: 1 the first.
        std::string line = "tab: " + std::to_string(tab->index + 1);
        if (!tab->icon.empty())
            line += " " + tab->icon;
        if (tab->barHidden)
            line += " (bar hidden)";
        out.push_back(line);
    }
    for (const std::string& overlay : kit::loadingOverlays())
        out.push_back("loading: " + oneLine(overlay));
}

} // namespace lirvo::launcher
