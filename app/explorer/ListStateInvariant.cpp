#include "explorer/ListStateInvariant.h"

#include "booking/BookingServer.h"
#include "explorer/ListReadings.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/StrictAmount.h"
#include "explorer/WirePaths.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "service/MyLirvoObject.h"
#include "shell/ReadFailure.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "user/AddPeopleViewController.h"
#include "user/CustomerViewController.h"
#include "user/HotelOrderHistoryViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/UserInfoViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace lirvo::explorer {

namespace kit = launcher::kit;
namespace field = listReadings::field;

namespace {

// The user centre's guests: their list, its forms, and the member's page, which reads the guests
// before it opens the list; the booking form's picker reads the guests on its own, and what it
// reads the user centre's list never takes.
bool ofTheUserCentre(const std::shared_ptr<ui::ViewController>& screen) {
    return std::dynamic_pointer_cast<UserInfoViewController>(screen) ||
           std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(screen) ||
           std::dynamic_pointer_cast<AddPeopleViewController>(screen) ||
           std::dynamic_pointer_cast<ModifPeopleViewController>(screen);
}

bool wasHeld(const booking::LoggedRequest& request) {
    return std::find(request.scriptMarks.begin(), request.scriptMarks.end(), "held") !=
           request.scriptMarks.end();
}

// An id as a reply gives it: a text, or a whole number (written with a fraction too, as a
// rewrite of its types leaves it: the app reads it by its digits); none for anything else.
std::optional<std::string> idOf(const nlohmann::json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return std::to_string(static_cast<long long>(number));
    }
    return std::nullopt;
}

// Beyond this many deletes told done since a read, the lists they may leave are not tried.
constexpr std::size_t kMostToldDeletes = 6;

// The place in a guests read's list of the guest `id` names.
std::optional<std::size_t> guestEntryWithId(const booking::LoggedRequest& read, const std::string& id) {
    const std::optional<nlohmann::json> reply = ListStateInvariant::replyObject(read);
    if (!reply || !reply->contains("result") || !(*reply)["result"].is_array() || id.empty())
        return std::nullopt;
    const nlohmann::json& result = (*reply)["result"];
    for (std::size_t i = 0; i < result.size(); ++i)
        if (result[i].is_object() && result[i].contains("id") && idOf(result[i]["id"]) == id)
            return i;
    return std::nullopt;
}

// A rename or a delete told done since a read, at its guest's place in the read.
struct ToldChange {
    std::size_t index{0};
    bool removes{false};
    bool adds{false};    // a new guest, at the end of the list (the service adds it there)
    std::string newName; // a rename's, an add's
    std::string phone;   // an add's
    bool shown{false};   // the list on show showed it at once: its rows must have it
};

// The changes of `changes` (renames and deletes sent since `read` for `userid`, and those of the list
// on show sent before it that it may still show) that a yes answered, served or given in the
// service's place, by the guest's place in the read. A change the list on
// show sent (`ownList`) and showed at once (its screen's done row shows the change), whose answer
// reached the app (not held), is one the rows must have; the others (another list's, one whose
// screen shows it only through a read, one held past the app's time-out) may or may not show.
std::vector<ToldChange> toldChanges(const booking::LoggedRequest& read,
                                    const std::vector<booking::LoggedRequest>& changes,
                                    const std::string& userid,
                                    const std::function<bool(const booking::LoggedRequest&)>& ownList,
                                    bool showsAtOnce) {
    std::vector<ToldChange> told;
    for (const booking::LoggedRequest& change : changes) {
        if (change.param("userid") != userid ||
            OutcomeInvariant::fateOf(change, false) != OutcomeInvariant::Fate::kSaidYes)
            continue;
        // A rename or delete of this list's told done before the read: the list shows it over every
        // read until one agrees with it (the guest gone, or named so), so the rows may still have it
        // where this read does not.
        const bool beforeRead = change.sequence <= read.sequence;
        if (change.path == WirePaths::kGuestAdd) {
            if (beforeRead)
                continue;
            // Shown only through a read: a list may or may not have it.
            ToldChange each;
            each.adds = true;
            each.newName = change.param("name");
            each.phone = change.param("mobile");
            told.push_back(std::move(each));
            continue;
        }
        if (beforeRead && !ownList(change))
            continue;
        const std::optional<std::size_t> index = guestEntryWithId(read, change.param("gid"));
        if (!index)
            continue;
        ToldChange each;
        each.index = *index;
        each.removes = change.path == WirePaths::kGuestDelete;
        each.newName = change.param("newname"); // compared trimmed, as the service keeps it
        each.shown = !beforeRead && showsAtOnce && ownList(change) && !wasHeld(change);
        told.push_back(std::move(each));
    }
    return told;
}

// The lists `read` leaves with the changes told since: every one the rows must have, and any of the
// others (as the app takes a told delete's row off at once, with no read after it, and a later
// change whose outcome is unknown, its read failing, leaves the list so: seed 1388; one held past
// the app's time-out and let go after was made and answered yes, but the app had given up on it:
// seed 62019). `plainHolds` says whether the read as it is may still show.
std::vector<std::vector<ListStateInvariant::GuestRow>>
listsWithToldChanges(const std::vector<ListStateInvariant::GuestRow>& rows,
                     const std::vector<ToldChange>& told, bool* plainHolds) {
    std::vector<ToldChange> must;
    std::vector<ToldChange> may;
    for (const ToldChange& change : told)
        (change.shown ? must : may).push_back(change);
    *plainHolds = must.empty();
    std::vector<std::vector<ListStateInvariant::GuestRow>> lists;
    if (told.empty() || may.size() > kMostToldDeletes ||
        std::any_of(told.begin(), told.end(), [&rows](const ToldChange& change) {
            return !change.adds && change.index >= rows.size();
        }))
        return lists;
    for (unsigned subset = must.empty() ? 1 : 0; subset < (1U << may.size()); ++subset) {
        std::vector<ToldChange> applied = must;
        for (std::size_t i = 0; i < may.size(); ++i)
            if ((subset >> i) & 1U)
                applied.push_back(may[i]);
        std::vector<ListStateInvariant::GuestRow> changed = rows;
        std::vector<std::size_t> gone;
        std::vector<ListStateInvariant::GuestRow> added;
        for (const ToldChange& change : applied) {
            if (change.adds)
                added.push_back({change.newName, change.phone});
            else if (change.removes)
                gone.push_back(change.index);
            else
                changed[change.index].name = change.newName;
        }
        std::sort(gone.begin(), gone.end());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        for (std::size_t i = gone.size(); i-- > 0;)
            changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(gone[i]));
        changed.insert(changed.end(), added.begin(), added.end());
        lists.push_back(std::move(changed));
    }
    return lists;
}

// A non-empty text, as a list shows a state; none for anything else.
std::optional<std::string> stateOf(const nlohmann::json& record) {
    if (!record.is_object() || !record.contains("orderstatus") || !record["orderstatus"].is_string())
        return std::nullopt;
    std::string state = record["orderstatus"].get<std::string>();
    if (state.empty())
        return std::nullopt;
    return state;
}

// A guest's name as the service keeps it (its blanks around trimmed, as the service trims a name).
std::string trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

std::string guestsListed(const std::vector<ListStateInvariant::GuestRow>& guests) {
    std::vector<std::string> items;
    for (const ListStateInvariant::GuestRow& guest : guests)
        items.push_back(guest.name + " " + guest.phone);
    return ListStateInvariant::listed(items);
}

// The rows a guest list shows: how many it has, and those on screen by their place, as the list's
// reading gives them.
struct ShownGuests {
    const char* screen{""};
    int count{0};
    std::map<int, ShownRow> visible;
    bool clearsOnArrival{false}; // the picker empties its rows before it asks for them
    bool userCentre{false};      // the user centre's list, not the booking form's picker
};

std::string shownText(const ShownGuests& shown) {
    std::vector<std::string> rows;
    for (const auto& [place, row] : shown.visible) {
        std::string text;
        for (const auto& [name, value] : row)
            text += (text.empty() ? "" : " ") + value;
        rows.push_back(text);
    }
    std::string text = ListStateInvariant::listed(rows);
    if (static_cast<int>(rows.size()) != shown.count)
        text += " of " + std::to_string(shown.count) + " rows";
    return text;
}

// Every field a row on show shows is the guest's at its place (the name compared trimmed, as the
// service keeps it).
bool shows(const ShownGuests& shown, const std::vector<ListStateInvariant::GuestRow>& guests) {
    if (static_cast<std::size_t>(shown.count) != guests.size())
        return false;
    return std::all_of(shown.visible.begin(), shown.visible.end(), [&guests](const auto& entry) {
        const ListStateInvariant::GuestRow& guest = guests[static_cast<std::size_t>(entry.first)];
        ShownRow row = entry.second;
        if (row.contains(listReadings::field::kName))
            row[listReadings::field::kName] = trimmed(row[listReadings::field::kName]);
        ExpectedRow expected;
        expected.fields[listReadings::field::kName] = trimmed(guest.name);
        expected.fields[listReadings::field::kPhone] = guest.phone;
        return listReadings::differences(row, expected).empty();
    });
}

// The guests on show: the user centre's list, or the guest picker's while a member is signed in.
// None elsewhere; the picker's rows open for a new name left out.
std::optional<ShownGuests> guestsOnShow() {
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (!screen || !screen->isViewLoaded())
        return std::nullopt;
    ShownGuests shown;
    if (std::dynamic_pointer_cast<MyChangZhuPeopleViewController>(screen)) {
        shown.screen = "我的入住人";
        shown.userCentre = true;
    } else if (std::dynamic_pointer_cast<CustomerViewController>(screen) &&
               MyLirvoObject::sharedMyLirvoObject()->loginBool()) {
        shown.screen = "常用入住人";
        shown.clearsOnArrival = true;
    } else {
        return std::nullopt;
    }
    const std::optional<ShownList> rows = listReadings::rowsOf(*screen);
    if (!rows)
        return std::nullopt;
    shown.count = rows->count;
    shown.visible = rows->visible;
    return shown;
}

// An amount of a reply entry by the check's own reading: its plainest spelling, none when it is no
// amount; unread (false) for a value of another kind (a fraction, a list…).
bool amountOf(const nlohmann::json& entry, const char* key, std::optional<std::string>* amount) {
    amount->reset();
    if (!entry.contains(key) || entry[key].is_null())
        return true;
    const nlohmann::json& value = entry[key];
    if (value.is_string())
        *amount = strictAmount::ofText(value.get<std::string>());
    else if (value.is_number_unsigned() || (value.is_number_integer() && value.get<long long>() >= 0))
        *amount = value.dump();
    else if (!value.is_number_integer())
        return false;
    return true;
}

// Whether an amount's whole part is 1 or more; one too long to read as a number is none (as the list
// shows it: a service sending such a figure sends no amount).
bool atLeastOne(const std::optional<std::string>& amount) {
    return amount && strictAmount::wholeOf(core::Value(*amount)).value_or(0) >= 1;
}

// What an order's row shows of a page's entry, its state apart (the list learns it from elsewhere
// too): the hotel, the stay, the amount (bare in the cities whose code holds "3201" or "3301", none
// below 1) and the cash back (none below 1).
ExpectedRow orderRowOf(const nlohmann::json& entry) {
    ExpectedRow row;
    row.unread.insert(field::kState);
    listReadings::expectText(row, field::kHotel, entry, "hotelname");
    listReadings::expectText(row, field::kCheckIn, entry, "rzTm1");
    listReadings::expectText(row, field::kCheckOut, entry, "rzTm2");
    std::optional<std::string> amount;
    const std::optional<std::string> city = listReadings::textOf(entry, "ecityid");
    if (!amountOf(entry, "z_price", &amount) || !city) {
        row.unread.insert(field::kAmount);
    } else {
        const bool bare = city->find("3201") != std::string::npos || city->find("3301") != std::string::npos;
        row.fields[field::kAmount] = atLeastOne(amount) ? (bare ? "" : "￥") + *amount : "";
    }
    std::optional<std::string> cashBack;
    if (!amountOf(entry, "fanxian", &cashBack))
        row.unread.insert(field::kCashBack);
    else
        row.fields[field::kCashBack] = atLeastOne(cashBack) ? "返现：￥" + *cashBack : "";
    return row;
}

} // namespace

std::optional<nlohmann::json> ListStateInvariant::replyObject(const booking::LoggedRequest& request) {
    if (request.status != 200 || request.replyBody.empty())
        return std::nullopt;
    nlohmann::json reply = nlohmann::json::parse(request.replyBody, nullptr, false);
    if (!reply.is_object())
        return std::nullopt;
    return reply;
}

std::optional<nlohmann::json> ListStateInvariant::acceptedResult(const booking::LoggedRequest& request) {
    std::optional<nlohmann::json> reply = replyObject(request);
    if (!reply || OutcomeInvariant::isokOf(request.replyBody) != 1 || !reply->contains("result"))
        return std::nullopt;
    return std::move((*reply)["result"]);
}

std::string ListStateInvariant::listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return "(" + (text.empty() ? std::string("none") : text) + ")";
}

ListStateInvariant::Read ListStateInvariant::guestsOf(const booking::LoggedRequest& request,
                                                      std::vector<GuestRow>* guests) {
    const std::optional<nlohmann::json> reply = replyObject(request);
    if (!reply)
        return Read::kNone;
    const std::optional<long long> isok = OutcomeInvariant::isokOf(request.replyBody);
    const bool hasResult = reply->contains("result") && !(*reply)["result"].is_null();
    if (isok && *isok != 1)
        return Read::kNone;
    if (!hasResult)
        return Read::kNone; // a yes with no list: the rows stay
    if (!isok)
        return Read::kUnknown;
    const nlohmann::json& result = (*reply)["result"];
    if (!result.is_array())
        return Read::kUnknown;
    guests->clear();
    // A name or a phone that is missing or null shows blank, as the rows show it.
    const auto textOf = [](const nlohmann::json& entry, const char* key) -> std::optional<std::string> {
        if (!entry.contains(key) || entry[key].is_null())
            return std::string();
        if (!entry[key].is_string())
            return std::nullopt;
        return entry[key].get<std::string>();
    };
    for (const nlohmann::json& entry : result) {
        // The list leaves out an entry naming no id: one such is not judged.
        if (!entry.is_object() || !entry.contains("id"))
            return Read::kUnknown;
        const std::optional<std::string> id = idOf(entry["id"]);
        if (!id || trimmed(*id).empty())
            return Read::kUnknown;
        const std::optional<std::string> name = textOf(entry, "name");
        const std::optional<std::string> phone = textOf(entry, "phone");
        if (!name || !phone)
            return Read::kUnknown;
        guests->push_back({*name, *phone});
    }
    return Read::kTaken;
}

ListStateInvariant::Read ListStateInvariant::orderStateOf(const booking::LoggedRequest& request,
                                                          const std::string& orderid, std::string* state) {
    const std::optional<nlohmann::json> reply = replyObject(request);
    if (!reply)
        return Read::kNone;
    const std::optional<long long> isok = OutcomeInvariant::isokOf(request.replyBody);
    if (isok && *isok != 1)
        return Read::kNone;
    const nlohmann::json* result =
        reply->contains("result") && (*reply)["result"].is_object() ? &(*reply)["result"] : nullptr;
    if (request.path == WirePaths::kCancel) {
        // A cancel's yes names the state it left the order in; without one the list keeps its own.
        const std::optional<std::string> told = result ? stateOf(*result) : std::nullopt;
        if (!isok || !told)
            return Read::kNone;
        *state = *told;
        return Read::kTaken;
    }
    if (request.path == WirePaths::kOrderRead) {
        if (!result)
            return Read::kNone;
        // The detail hands the list the record it read, which the list matches by the order the
        // record names ("orderid", else "orderId"): a record naming another order, or none, is
        // no answer about this one; one whose id reads as neither text nor number, unknown.
        std::optional<std::string> named =
            result->contains("orderid") ? idOf((*result)["orderid"]) : std::nullopt;
        if ((!named || named->empty()) && result->contains("orderId"))
            named = idOf((*result)["orderId"]);
        if (!named && (result->contains("orderid") || result->contains("orderId")))
            return Read::kUnknown;
        if (named != orderid)
            return Read::kNone;
        if (!isok)
            return Read::kUnknown;
        const std::optional<std::string> told = stateOf(*result);
        if (!told)
            return Read::kUnknown;
        *state = *told;
        return Read::kTaken;
    }
    // A page of the order list: the order's record among its orders, if it is there.
    if (!result || !result->contains("orders"))
        return Read::kNone;
    const nlohmann::json& orders = (*result)["orders"];
    if (!orders.is_array())
        return isok ? Read::kUnknown : Read::kNone;
    bool unreadable = !isok;
    for (const nlohmann::json& order : orders) {
        const std::optional<std::string> id =
            order.is_object() && order.contains("orderid") ? idOf(order["orderid"]) : std::nullopt;
        if (!id) {
            unreadable = true;
            continue;
        }
        if (*id != orderid)
            continue;
        const std::optional<std::string> told = stateOf(order);
        if (!told || !isok)
            return Read::kUnknown;
        *state = *told;
        return Read::kTaken;
    }
    return unreadable ? Read::kUnknown : Read::kNone;
}

ListStateInvariant::Holdings ListStateInvariant::holdingsOf(std::function<booking::BookingServer*()> server) {
    Holdings holdings;
    holdings.guests = [server](const std::string& userid) -> std::optional<std::vector<booking::Guest>> {
        booking::BookingServer* running = server();
        if (!running || !running->isRunning())
            return std::nullopt;
        return running->withState(
            [&userid](booking::ServiceState& state) -> std::optional<std::vector<booking::Guest>> {
                const booking::User* user = state.userById(userid);
                return user ? std::optional(user->guests) : std::nullopt;
            });
    };
    holdings.orderState = [server](const std::string& orderid) -> std::optional<std::string> {
        booking::BookingServer* running = server();
        if (!running || !running->isRunning())
            return std::nullopt;
        return running->withState([&orderid](booking::ServiceState& state) -> std::optional<std::string> {
            const booking::Order* order = state.order(orderid);
            return order ? std::optional(booking::orderStatusText(order->status)) : std::nullopt;
        });
    };
    return holdings;
}

void ListStateInvariant::beforeStep(const std::string& line) {
    m_screenBefore = kit::visibleScreen();
    m_lineBefore = line;
    m_alertsBefore.clear();
    for (const ui::test::AlertInfo& alert : kit::alerts())
        m_alertsBefore.push_back(alert.title + "\n" + alert.message);
}

// The requests of `path` logged since the last look, their numbers put into `into` when it is given.
void ListStateInvariant::takeNewRequests(const std::string& path, std::set<std::size_t>* into) {
    std::size_t& seen = m_seenUpTo[path];
    for (const booking::LoggedRequest& request : m_requests(path)) {
        if (request.sequence <= seen)
            continue;
        seen = request.sequence;
        if (into)
            into->insert(request.sequence);
    }
}

void ListStateInvariant::noteReadsToldFailed(const std::set<std::size_t>& reads) {
    if (reads.empty())
        return;
    // The texts a guest list tells a failed read by: the read's own, or a change's that it says only
    // when the read after it fails.
    static const char* const failures[] = {
        ReadFailure::kLoadFailedMessage,
        ReadFailure::kReloadMessage,
        CustomerViewController::kAddOutcomes.done.text,
        CustomerViewController::kAddOutcomes.unknown.text,
        CustomerViewController::kModifyOutcomes.unknown.text,
        CustomerViewController::kDeleteOutcomes.unknown.text,
        MyChangZhuPeopleViewController::kDeleteOutcomes.unknown.text,
        AddPeopleViewController::kOutcomes.unknown.text,
        ModifPeopleViewController::kOutcomes.unknown.text,
    };
    bool told = false;
    for (const ui::test::AlertInfo& alert : kit::alerts()) {
        if (std::find(m_alertsBefore.begin(), m_alertsBefore.end(), alert.title + "\n" + alert.message) !=
            m_alertsBefore.end())
            continue;
        for (const char* text : failures)
            told = told || (text && (alert.message == text || alert.title == text));
    }
    if (!told)
        return;
    // The alert is one failed read's. A read of the step that brought no list (a failure, a no, a
    // yes without one) may be that one; else a single read the check cannot follow is; of two or
    // more such, which one failed cannot be told. Where the failed one cannot be named, none counts
    // as failed: the list may have taken the other, and the rows stay unjudged until a read the
    // check can follow.
    std::vector<std::size_t> unknown;
    bool broughtNone = false;
    for (const booking::LoggedRequest& read : m_requests(WirePaths::kGuestsRead)) {
        if (!reads.contains(read.sequence))
            continue;
        std::vector<GuestRow> guests;
        const Read found = guestsOf(read, &guests);
        if (found == Read::kUnknown)
            unknown.push_back(read.sequence);
        broughtNone = broughtNone || found == Read::kNone;
    }
    if (!broughtNone && unknown.size() == 1)
        m_readsToldFailed.insert(unknown.front());
}

void ListStateInvariant::noteRequests() {
    std::erase_if(m_historyDetails, [](const auto& detail) { return detail.expired(); });
    const std::shared_ptr<ui::ViewController> before = m_screenBefore.lock();
    const auto isHistoryDetail = [this](const std::shared_ptr<ui::ViewController>& screen) {
        return screen && std::any_of(m_historyDetails.begin(), m_historyDetails.end(),
                                     [&screen](const auto& detail) { return detail.lock() == screen; });
    };
    // What a detail opened from the list sends is the list's: the list shows the state it learns.
    const bool fromDetail = isHistoryDetail(before);
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (m_requests) {
        for (const char* path : {WirePaths::kCancel, WirePaths::kOrderRead})
            takeNewRequests(path, fromDetail ? &m_detailSent : nullptr);
        // A read of the guests sent while the user centre's list, its forms or the member's page showed
        // is that list's; so is a guest's add, rename or delete sent from the user centre's screens.
        const bool ofUserCentre = ofTheUserCentre(before) || ofTheUserCentre(screen);
        for (const char* path : {WirePaths::kGuestAdd, WirePaths::kGuestModify, WirePaths::kGuestDelete})
            takeNewRequests(path, ofUserCentre ? &m_userCentreChanges : nullptr);
        std::set<std::size_t> reads;
        takeNewRequests(WirePaths::kGuestsRead, &reads);
        if (ofUserCentre)
            m_userCentreReads.insert(reads.begin(), reads.end());
        noteReadsToldFailed(reads);
    }
    // A detail that arrived from the order list (a row tapped; not a pushed message's order).
    if (!std::dynamic_pointer_cast<OrderDetailsViewController>(screen) || isHistoryDetail(screen) ||
        !std::dynamic_pointer_cast<HotelOrderHistoryViewController>(before) ||
        m_lineBefore.rfind("push", 0) == 0 || m_lineBefore.rfind("open-url", 0) == 0)
        return;
    const ui::NavigationController* stack = screen->navigationController();
    if (!stack)
        return;
    const auto& screens = stack->viewControllers();
    if (screens.size() >= 2 && screens.back() == screen && screens[screens.size() - 2] == before)
        m_historyDetails.push_back(screen);
}

std::optional<std::string> ListStateInvariant::afterStep(const ListGate& gate) {
    noteRequests();
    if (!m_requests)
        return std::nullopt;
    if (gate.judged(ListGate::List::kGuests))
        if (std::optional<std::string> broken = checkGuests())
            return broken;
    if (gate.judged(ListGate::List::kOrders))
        return checkOrders();
    return std::nullopt;
}

std::optional<std::string> ListStateInvariant::checkGuests() {
    const std::optional<ShownGuests> shown = guestsOnShow();
    if (!shown)
        return std::nullopt;
    const std::string userid = MyLirvoObject::sharedMyLirvoObject()->snapshot().userid;
    if (userid.empty())
        return std::nullopt;
    std::optional<std::vector<booking::Guest>> kept =
        m_holdings.guests ? m_holdings.guests(userid) : std::nullopt;
    std::vector<GuestRow> service;
    if (kept)
        for (const booking::Guest& guest : *kept)
            service.push_back({guest.name, guest.phone});
    if (kept && shows(*shown, service))
        return std::nullopt;
    // The answers the lists took, newest first: a held one let go may have come after the app gave
    // up on it, so the one before it counts too.
    std::vector<booking::LoggedRequest> reads = m_requests(WirePaths::kGuestsRead);
    // Each list takes only its own reads: the user centre's, or the picker's.
    std::erase_if(reads, [&](const booking::LoggedRequest& read) {
        return read.param("userid") != userid ||
               m_userCentreReads.contains(read.sequence) != shown->userCentre;
    });
    std::vector<std::vector<GuestRow>> taken;
    const booking::LoggedRequest* newestTaken = nullptr;
    bool newestBroughtNone = false;
    for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
        std::vector<GuestRow> guests;
        Read read = guestsOf(*it, &guests);
        // One the app told as a failed read leaves the rows as they were.
        if (read == Read::kUnknown && m_readsToldFailed.contains(it->sequence))
            read = Read::kNone;
        if (read == Read::kUnknown)
            return std::nullopt;
        // The newest read brought no list, or was held and may have come after the app gave up.
        newestBroughtNone =
            newestBroughtNone || (it == reads.rbegin() && (read == Read::kNone || wasHeld(*it)));
        if (read == Read::kNone)
            continue;
        taken.push_back(std::move(guests));
        if (!newestTaken)
            newestTaken = &*it;
        if (!wasHeld(*it))
            break;
    }
    // The newest answer taken with the renames and deletes told done since (served or given in the
    // service's place): the picker shows each of its own at once, so its rows must have them.
    const std::vector<GuestRow> lastTaken = taken.empty() ? std::vector<GuestRow>() : taken.front();
    if (newestTaken) {
        const auto ownList = [this, &shown](const booking::LoggedRequest& change) {
            return m_userCentreChanges.contains(change.sequence) == shown->userCentre;
        };
        // The adds told done since: the lists read them again, so any may show them.
        std::vector<ToldChange> told =
            toldChanges(*newestTaken, m_requests(WirePaths::kGuestAdd), userid, ownList, false);
        for (const auto& [path, table] :
             {std::pair{WirePaths::kGuestModify, shown->userCentre
                                                     ? &ModifPeopleViewController::kOutcomes
                                                     : &CustomerViewController::kModifyOutcomes},
              std::pair{WirePaths::kGuestDelete, shown->userCentre
                                                     ? &MyChangZhuPeopleViewController::kDeleteOutcomes
                                                     : &CustomerViewController::kDeleteOutcomes}}) {
            const bool showsAtOnce = table->done.then == OutcomeStep::kShowsChange;
            for (ToldChange& change :
                 toldChanges(*newestTaken, m_requests(path), userid, ownList, showsAtOnce))
                told.push_back(std::move(change));
        }
        bool plainHolds = true;
        std::vector<std::vector<GuestRow>> changed = listsWithToldChanges(taken.front(), told, &plainHolds);
        if (!plainHolds)
            taken.erase(taken.begin());
        for (std::vector<GuestRow>& each : changed)
            taken.push_back(std::move(each));
    }
    if (std::any_of(taken.begin(), taken.end(),
                    [&shown](const auto& guests) { return shows(*shown, guests); }))
        return std::nullopt;
    // Empty where no read brought a list (seed 61983: the user centre's reads failed, unreadable or
    // told as failures, after a guest was added), or where the picker emptied its rows for a read
    // that brought none.
    if (shown->count == 0 && (taken.empty() || (shown->clearsOnArrival && newestBroughtNone)))
        return std::nullopt;
    if (!kept && taken.empty())
        return std::nullopt;
    return "the frequent guests on show in " + std::string(shown->screen) + " " + shownText(*shown) +
           " are neither the service's " + (kept ? guestsListed(service) : std::string("(no such member)")) +
           " nor those of the last answer the app took " +
           (newestTaken ? guestsListed(lastTaken) : std::string("(none)")) +
           (newestTaken && taken.size() > 1 ? " with the changes told done since" : "");
}

std::optional<std::string> ListStateInvariant::checkOrders() {
    const auto list = std::dynamic_pointer_cast<HotelOrderHistoryViewController>(kit::visibleScreen());
    if (!list || !list->isViewLoaded() || !list->table_view() ||
        !MyLirvoObject::sharedMyLirvoObject()->loginBool())
        return std::nullopt;
    const std::string userid = MyLirvoObject::sharedMyLirvoObject()->snapshot().userid;
    const int tab = list->operationLevel();
    const std::string tabStatus = tab == 0 ? "on" : "off";
    // The row's order, by its place in the tab (the list's own record names it; what it shows is read
    // off the row).
    const core::Value& records = tab == 0 ? list->interArrayOn() : list->interArrayOff();
    std::vector<booking::LoggedRequest> answers = m_requests(WirePaths::kOrderList);
    std::erase_if(answers, [&](const booking::LoggedRequest& page) {
        return page.param("userid") != userid || page.param("status") != tabStatus;
    });
    for (const char* path : {WirePaths::kCancel, WirePaths::kOrderRead}) {
        for (booking::LoggedRequest& request : m_requests(path))
            if (m_detailSent.contains(request.sequence))
                answers.push_back(std::move(request));
    }
    std::sort(answers.begin(), answers.end(),
              [](const auto& a, const auto& b) { return a.sequence > b.sequence; });
    const std::optional<ShownList> rows = listReadings::rowsOf(*list);
    if (!rows)
        return std::nullopt;
    for (const auto& [place, row] : rows->visible) {
        if (place < 0 || static_cast<std::size_t>(place) >= records.size())
            continue;
        const core::Value& id = records.at(static_cast<std::size_t>(place))["orderid"];
        if (!(id.isString() || id.isInteger()))
            continue;
        const std::string orderid = id.isString() ? id.asString() : std::to_string(id.asInteger());
        if (std::optional<std::string> broken = orderFieldsBroken(orderid, row, answers))
            return broken;
        const auto stateShown = row.find(field::kState);
        const std::string shown = stateShown == row.end() ? std::string() : stateShown->second;
        const std::optional<std::string> service =
            m_holdings.orderState ? m_holdings.orderState(orderid) : std::nullopt;
        if (service && shown == *service)
            continue;
        std::vector<std::string> taken;
        bool unknown = false;
        for (const booking::LoggedRequest& answer : answers) {
            if (answer.path != WirePaths::kOrderList && answer.param("orderid") != orderid)
                continue;
            std::string state;
            const Read read = orderStateOf(answer, orderid, &state);
            if (read == Read::kNone)
                continue;
            if (read == Read::kUnknown) {
                unknown = true;
                break;
            }
            taken.push_back(state);
            if (!wasHeld(answer))
                break;
        }
        if (unknown || std::find(taken.begin(), taken.end(), shown) != taken.end() ||
            (!service && taken.empty()))
            continue;
        return "the order list shows order " + orderid + " as 「" + shown + "」; the service holds it as 「" +
               service.value_or("(no such order)") + "」 and the last answer the list took gave 「" +
               (taken.empty() ? std::string("(none)") : taken.front()) + "」";
    }
    return std::nullopt;
}

std::optional<std::string>
ListStateInvariant::orderFieldsBroken(const std::string& orderid, const ShownRow& row,
                                      const std::vector<booking::LoggedRequest>& answers) {
    // The newest page of the tab that lists the order, and the one before it when the stand-in held
    // it (the list may have given up on it).
    std::vector<std::string> differences;
    for (const booking::LoggedRequest& answer : answers) {
        if (answer.path != WirePaths::kOrderList)
            continue;
        const std::optional<nlohmann::json> reply = replyObject(answer);
        const std::optional<long long> isok = OutcomeInvariant::isokOf(answer.replyBody);
        if (!reply || isok != 1 || !reply->contains("result") || !(*reply)["result"].is_object() ||
            !(*reply)["result"].contains("orders") || !(*reply)["result"]["orders"].is_array())
            continue;
        const nlohmann::json& orders = (*reply)["result"]["orders"];
        const auto entry =
            std::find_if(orders.begin(), orders.end(), [&orderid](const nlohmann::json& order) {
                return order.is_object() && order.contains("orderid") && idOf(order["orderid"]) == orderid;
            });
        if (entry == orders.end())
            continue;
        differences = listReadings::differences(row, orderRowOf(*entry));
        if (differences.empty() || !wasHeld(answer))
            break;
    }
    if (differences.empty())
        return std::nullopt;
    return "the order list's row of order " + orderid + " shows " + listed(differences) +
           " of the page that listed it";
}

} // namespace lirvo::explorer
