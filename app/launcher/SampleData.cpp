/*
 * Builds an index of the texts and identifiers found in the booking catalogue, so that a text can
 * be traced to the kind of sample data it is. The constructor does all the filling in one walk
 * over users, hotels, cities, chains and extras; the queries afterwards only look up. The helpers
 * at the top read missing or wrongly typed JSON as empty, which lets the walk go on without checks
 * of its own.
 */
#include "launcher/SampleData.h"

#include "booking/BookingServer.h"
#include "booking/Catalog.h"
#include "launcher/LauncherText.h"

namespace lirvo::launcher {

namespace {

// The string of an object's field; "" when it has none.
std::string field(const booking::Json& object, const char* name) {
    if (!object.is_object())
        return {};
    const auto it = object.find(name);
    // A number or a null under that name also reads as "", since get would throw on it.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One empty array that lives on, so the functions below can return a reference to it.
const booking::Json& noEntries() {
    static const booking::Json none = booking::Json::array();
    return none;
}

// The entries of a list ("" or another kind: none).
const booking::Json& entries(const booking::Json& list) {
    // The result refers into the argument, which must outlive the loop over it.
    return list.is_array() ? list : noEntries();
}

// The entries of an object's list field (none without it).
const booking::Json& entries(const booking::Json& object, const char* name) {
    if (!object.is_object())
        return noEntries();
    const auto it = object.find(name);
    return it != object.end() ? entries(*it) : noEntries();
}

} // namespace

// The catalogue is loaded at the first call and kept; a later change to the data folder goes
// unseen.
const SampleData& SampleData::standIn() {
    static const SampleData data(booking::BookingServer::defaultDataDirectory());
    return data;
}

// Emplace keeps an entry already there, so the first kind recorded for a text wins: a nickname
// that is also a hotel's name stays a nickname, as users are walked first. Empty texts are left
// out, so a missing field never becomes a key.
void SampleData::add(const std::string& text, const char* kind) {
    if (!text.empty())
        m_kinds.emplace(text, kind);
}

SampleData::SampleData(const std::string& folder) {
    std::string error;
    // When the load fails the index stays empty: kindOf gives "" and the other queries say false.
    const std::shared_ptr<const booking::Catalog> catalog = booking::Catalog::load(folder, &error);
    if (!catalog)
        return;
    for (const booking::Json& user : entries(catalog->users())) {
        const std::string mobile = field(user, "mobile");
        add(mobile, "a member's mobile number");
        add(field(user, "username"), "a member's mobile number");
        // Either the mobile number or the username makes isMember true, even where the two differ.
        for (const std::string& number : {mobile, field(user, "username")})
            if (!number.empty())
                m_members.insert(number);
        // As the user centre shows it: "100****5601".
        if (mobile.size() == 11)
            add(mobile.substr(0, 3) + "****" + mobile.substr(7), "a member's mobile number (masked)");
        add(field(user, "nickname"), "a member's nickname");
        for (const booking::Json& guest : entries(user, "guests"))
            add(field(guest, "name"), "a member's frequent guest");
        for (const booking::Json& order : entries(user, "orders"))
            if (const std::string id = field(order, "orderid"); !id.empty())
                m_orders.insert(id);
    }
    for (const booking::Json& hotel : catalog->hotels()) {
        m_hotels.insert(field(hotel, "id"));
        add(field(hotel, "hotelname"), "a hotel");
        add(field(hotel, "shortname"), "a hotel");
        add(field(hotel, "telephone"), "a hotel's telephone number");
        for (const booking::Json& room : entries(hotel, "rooms")) {
            add(field(room, "title"), "a room");
            for (const booking::Json& plan : entries(room, "plans"))
                add(field(plan, "planname"), "a rate plan");
        }
    }
    for (const booking::Json& city : entries(catalog->cities())) {
        const std::string id = field(city, "ecityid");
        add(field(city, "cname"), "a city");
        // The areas are an object of lists; its keys are not used, only the names inside each
        // list. A city may have none, hence the null check.
        if (const booking::Json* areas = catalog->areasOf(id); areas && areas->is_object())
            for (const auto& [kind, list] : areas->items())
                for (const booking::Json& area : entries(list))
                    add(field(area, "name"), "an area");
        for (const booking::Json& place : entries(catalog->around(id))) {
            add(field(place, "name"), "a place near its hotels");
            add(field(place, "telephone"), "a telephone number near its hotels");
        }
    }
    for (const booking::Json& chain : entries(catalog->chains()))
        add(field(chain, "name"), "a hotel chain");
    const booking::Json& extras = catalog->extras();
    for (const booking::Json& activity : entries(extras, "activities"))
        add(field(activity, "activity_name"), "an activity");
    for (const booking::Json& app : entries(extras, "apps"))
        add(field(app, "app_name"), "a recommended app");
}

// The whole text is tried first, so a name that contains spaces is found before its words are
// looked at singly. An empty result means the text is not known.
std::string SampleData::kindOf(const std::string& text) const {
    if (const auto it = m_kinds.find(text); it != m_kinds.end())
        return it->second;
    // A row's text made of several of them ("22平米 含早价").
    const std::vector<std::string> words = launcherText::words(text);
    if (words.size() < 2)
        return {};
    // The first word with an entry decides: in the example above, if "22平米" has none and "含早价" is
    // a plan's name, the answer is "a rate plan".
    for (const std::string& word : words)
        if (const auto it = m_kinds.find(word); it != m_kinds.end())
            return it->second;
    return {};
}

bool SampleData::isMember(const std::string& mobile) const {
    return m_members.count(mobile) != 0;
}

bool SampleData::isHotel(const std::string& id) const {
    return m_hotels.count(id) != 0;
}

bool SampleData::isOrder(const std::string& id) const {
    return m_orders.count(id) != 0;
}

} // namespace lirvo::launcher
