#include "booking/Catalog.h"
#include "booking/JsonRead.h"

#include <fstream>
#include <optional>

namespace booking {

namespace {

bool readText(const std::string& path, std::string& out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error)
            *error = "cannot read data file " + path;
        return false;
    }
    // In one read of the file's size (a stream copy grows its buffer piece by piece).
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    out.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size < 0 || !file.read(out.data(), size)) {
        if (error)
            *error = "cannot read data file " + path;
        return false;
    }
    return true;
}

bool readJson(const std::string& path, Json& out, bool wantArray, std::string* error) {
    std::string text;
    if (!readText(path, text, error))
        return false;
    out = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded() || (wantArray ? !out.is_array() : !out.is_object())) {
        if (error)
            *error = "data file " + path + " is not a JSON " + (wantArray ? "array" : "object");
        return false;
    }
    return true;
}

// Checks a data file's text without making its JSON: well formed, the root of
// the wanted kind and, for the hotels, every hotel an object with a string "id".
class TextCheck final : public nlohmann::json_sax<Json> {
public:
    enum class Outcome { Good, NotJson, NoHotelId };

    static Outcome check(const std::string& text, bool wantArray, bool hotels) {
        TextCheck checker(wantArray, hotels);
        const bool read = Json::sax_parse(text, &checker);
        if (checker.m_noHotelId)
            return Outcome::NoHotelId;
        return read && checker.m_open.empty() ? Outcome::Good : Outcome::NotJson;
    }

    bool null() override { return begins(Kind::Other); }
    bool boolean(bool) override { return begins(Kind::Other); }
    bool number_integer(number_integer_t) override { return begins(Kind::Other); }
    bool number_unsigned(number_unsigned_t) override { return begins(Kind::Other); }
    bool number_float(number_float_t, const string_t&) override { return begins(Kind::Other); }
    bool string(string_t&) override { return begins(Kind::String); }
    bool binary(binary_t&) override { return begins(Kind::Other); }
    bool start_object(std::size_t) override {
        if (!begins(Kind::Object))
            return false;
        m_open.push_back(Kind::Object);
        if (inHotel())
            m_hotelHasId = false;
        return true;
    }
    bool key(string_t& name) override {
        m_idNext = inHotel() && name == "id";
        return true;
    }
    bool end_object() override {
        if (inHotel() && !m_hotelHasId) {
            m_noHotelId = true;
            return false;
        }
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (!begins(Kind::Array))
            return false;
        m_open.push_back(Kind::Array);
        return true;
    }
    bool end_array() override {
        m_open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Kind { Object, Array, String, Other };

    TextCheck(bool wantArray, bool hotels)
        : m_wantArray(wantArray)
        , m_hotels(hotels) {}

    // Directly inside one hotel of the list.
    bool inHotel() const { return m_hotels && m_open.size() == 2; }

    // A value of `kind` begins at the current depth; false stops the check.
    bool begins(Kind kind) {
        if (m_open.empty())
            return kind == (m_wantArray ? Kind::Array : Kind::Object);
        if (m_hotels && m_open.size() == 1 && kind != Kind::Object) {
            m_noHotelId = true;
            return false;
        }
        if (inHotel() && m_idNext) {
            m_idNext = false;
            m_hotelHasId = m_hotelHasId || kind == Kind::String;
        }
        return true;
    }

    const bool m_wantArray;
    const bool m_hotels;
    std::vector<Kind> m_open; // the containers the text is in, outermost first
    bool m_idNext{false};
    bool m_hotelHasId{false};
    bool m_noHotelId{false};
};

} // namespace

std::shared_ptr<const Catalog> Catalog::load(const std::string& directory, std::string* error) {
    auto catalog = std::make_shared<Catalog>();
    auto file = [&](const char* name) { return directory + "/" + name; };
    // A large file is checked now and made into JSON when first read.
    auto checked = [&](const char* name, bool wantArray, Deferred& into) {
        const std::string path = file(name);
        if (!readText(path, into.text, error))
            return false;
        const bool hotels = &into == &catalog->m_hotelsFile;
        switch (TextCheck::check(into.text, wantArray, hotels)) {
        case TextCheck::Outcome::Good:
            return true;
        case TextCheck::Outcome::NoHotelId:
            if (error)
                *error = "data file " + path + " has a hotel without an id";
            return false;
        case TextCheck::Outcome::NotJson:
            break;
        }
        if (error)
            *error = "data file " + path + " is not a JSON " + (wantArray ? "array" : "object");
        return false;
    };
    if (!readJson(file("cities.json"), catalog->m_cities, true, error) ||
        !readJson(file("areas.json"), catalog->m_areas, false, error) ||
        !readJson(file("chains.json"), catalog->m_chains, false, error) ||
        !checked("hotels.json", true, catalog->m_hotelsFile) ||
        !checked("comments.json", false, catalog->m_comments) ||
        !checked("around.json", false, catalog->m_around) ||
        !readJson(file("users.json"), catalog->m_users, true, error) ||
        !readJson(file("extras.json"), catalog->m_extras, false, error) ||
        !readJson(file("trains.json"), catalog->m_trains, false, error))
        return nullptr;
    if (!catalog->m_chains.contains("categories") || !catalog->m_chains.contains("chains")) {
        if (error)
            *error = "data file " + file("chains.json") + " lacks categories or chains";
        return nullptr;
    }
    return catalog;
}

const Json& Catalog::parsed(Deferred& file) const {
    std::call_once(file.once, [&file] {
        // Checked when the catalog loaded, so it reads.
        file.value = Json::parse(file.text, nullptr, /*allow_exceptions=*/false);
        std::string().swap(file.text);
    });
    return file.value;
}

void Catalog::indexHotels() const {
    std::call_once(m_hotelsFile.once, [this] {
        // Checked when the catalog loaded: a list of objects, each with a string "id".
        Json hotels = Json::parse(m_hotelsFile.text, nullptr, /*allow_exceptions=*/false);
        std::string().swap(m_hotelsFile.text);
        m_hotels.reserve(hotels.size());
        for (auto& hotel : hotels) {
            m_hotelIndex[hotel["id"].get<std::string>()] = m_hotels.size();
            m_hotels.push_back(std::move(hotel));
        }
    });
}

const std::vector<Json>& Catalog::hotels() const {
    indexHotels();
    return m_hotels;
}

const Json* Catalog::city(const std::string& ecityid) const {
    for (const auto& city : m_cities) {
        if (city.value("ecityid", "") == ecityid)
            return &city;
    }
    return nullptr;
}

const Json* Catalog::areasOf(const std::string& ecityid) const {
    auto it = m_areas.find(ecityid);
    return it == m_areas.end() ? nullptr : &*it;
}

Catalog::AreaRef Catalog::area(const std::string& id) const {
    for (auto cityIt = m_areas.begin(); cityIt != m_areas.end(); ++cityIt) {
        for (auto kindIt = cityIt->begin(); kindIt != cityIt->end(); ++kindIt) {
            if (kindIt.key() == "subway")
                continue;
            for (const auto& area : *kindIt) {
                if (area.value("id", "") == id)
                    return {&area, kindIt.key(), cityIt.key()};
            }
        }
    }
    return {};
}

const Json* Catalog::chain(const std::string& id) const {
    for (const auto& chain : chains()) {
        if (chain.value("id", "") == id)
            return &chain;
    }
    return nullptr;
}

const Json* Catalog::hotel(const std::string& id) const {
    indexHotels();
    auto it = m_hotelIndex.find(id);
    return it == m_hotelIndex.end() ? nullptr : &m_hotels[it->second];
}

const Json* Catalog::room(const Json& hotel, const std::string& rid) const {
    for (const auto& room : JsonRead::list(hotel, "rooms")) {
        if (room.value("rid", "") == rid)
            return &room;
    }
    return nullptr;
}

const Json* Catalog::plan(const Json& room, const std::string& planid) const {
    for (const auto& plan : JsonRead::list(room, "plans")) {
        if (plan.value("planid", "") == planid)
            return &plan;
    }
    return nullptr;
}

const Json& Catalog::comments(const std::string& hotelId) const {
    const Json& comments = parsed(m_comments);
    auto it = comments.find(hotelId);
    return it == comments.end() ? m_empty : *it;
}

const Json& Catalog::around(const std::string& ecityid) const {
    const Json& around = parsed(m_around);
    auto it = around.find(ecityid);
    return it == around.end() ? m_empty : *it;
}

} // namespace booking
