#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace booking {

// Objects keep their keys in the order written, so replies list fields as the data does.
using Json = nlohmann::ordered_json;

// The service's fixed data, read once from the data folder (cities, areas,
// chains, hotels with rooms and rate plans, comments, surroundings, seed users,
// promotions, trains). Read-only after loading, so any thread may use it.
// Every file is checked when the catalog loads; the three large ones (hotels,
// comments, surroundings) and the areas are kept as checked text and made into
// JSON the first time a call reads them, so a service that is never asked
// about a hotel or an area never holds them.
class Catalog final {
public:
    // Reads every data file of `directory`; null with a message in `error` when
    // a file is missing or is not the JSON it should be.
    static std::shared_ptr<const Catalog> load(const std::string& directory, std::string* error);

    const Json& cities() const { return m_cities; }
    const Json* city(const std::string& ecityid) const;

    // The areas of a city: "shangyequ", "xingzhengqu", "jingdianzhoubian",
    // "huochejichang" (each a list of {id, name, lat, lng, ...}) and "subway".
    const Json* areasOf(const std::string& ecityid) const;
    // An area of any kind by id, with its kind and city.
    struct AreaRef {
        const Json* area{nullptr};
        std::string kind;
        std::string ecityid;
    };
    AreaRef area(const std::string& id) const;

    const Json& chainCategories() const { return m_chains["categories"]; }
    const Json& chains() const { return m_chains["chains"]; }
    const Json* chain(const std::string& id) const;

    const std::vector<Json>& hotels() const;
    const Json* hotel(const std::string& id) const;
    const Json* room(const Json& hotel, const std::string& rid) const;
    const Json* plan(const Json& room, const std::string& planid) const;

    // The hotel's guest comments, newest first (an empty list when it has none).
    const Json& comments(const std::string& hotelId) const;
    // Places around a city's hotels: {name, category, lat, lng, telephone}.
    const Json& around(const std::string& ecityid) const;
    const Json& users() const { return m_users; }
    const Json& extras() const { return m_extras; }
    const Json& trains() const { return m_trains; }

private:
    // A data file's checked text, made into its JSON on first use.
    struct Deferred {
        std::string text;
        std::once_flag once;
        Json value;
    };
    const Json& parsed(Deferred& file) const;
    // Makes the hotels and their index from the hotels file's text, once.
    void indexHotels() const;

    Json m_cities;
    mutable Deferred m_areas; // only the screens that pick an area read it
    Json m_chains;
    mutable Deferred m_hotelsFile; // its text only: the hotels go to the two below
    mutable std::vector<Json> m_hotels;
    mutable std::map<std::string, std::size_t> m_hotelIndex;
    mutable Deferred m_comments;
    mutable Deferred m_around;
    Json m_users;
    Json m_extras;
    Json m_trains;
    Json m_empty = Json::array(); // braces would make a list holding one empty list
};

} // namespace booking
