#include "booking/Catalog.h"
#include "booking/JsonRead.h"

#include <fstream>
#include <sstream>

namespace booking {

namespace {

bool readJson(const std::string& path, Json& out, bool wantArray, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error)
            *error = "cannot read data file " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    out = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded() || (wantArray ? !out.is_array() : !out.is_object())) {
        if (error)
            *error = "data file " + path + " is not a JSON " + (wantArray ? "array" : "object");
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<const Catalog> Catalog::load(const std::string& directory, std::string* error) {
    auto catalog = std::make_shared<Catalog>();
    Json hotels;
    auto file = [&](const char* name) { return directory + "/" + name; };
    if (!readJson(file("cities.json"), catalog->m_cities, true, error) ||
        !readJson(file("areas.json"), catalog->m_areas, false, error) ||
        !readJson(file("chains.json"), catalog->m_chains, false, error) ||
        !readJson(file("hotels.json"), hotels, true, error) ||
        !readJson(file("comments.json"), catalog->m_comments, false, error) ||
        !readJson(file("around.json"), catalog->m_around, false, error) ||
        !readJson(file("users.json"), catalog->m_users, true, error) ||
        !readJson(file("extras.json"), catalog->m_extras, false, error) ||
        !readJson(file("trains.json"), catalog->m_trains, false, error))
        return nullptr;
    for (auto& hotel : hotels) {
        if (!hotel.is_object() || !hotel.contains("id") || !hotel["id"].is_string()) {
            if (error)
                *error = "data file " + file("hotels.json") + " has a hotel without an id";
            return nullptr;
        }
        catalog->m_hotelIndex[hotel["id"].get<std::string>()] = catalog->m_hotels.size();
        catalog->m_hotels.push_back(std::move(hotel));
    }
    if (!catalog->m_chains.contains("categories") || !catalog->m_chains.contains("chains")) {
        if (error)
            *error = "data file " + file("chains.json") + " lacks categories or chains";
        return nullptr;
    }
    return catalog;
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
    auto it = m_comments.find(hotelId);
    return it == m_comments.end() ? m_empty : *it;
}

const Json& Catalog::around(const std::string& ecityid) const {
    auto it = m_around.find(ecityid);
    return it == m_around.end() ? m_empty : *it;
}

} // namespace booking
