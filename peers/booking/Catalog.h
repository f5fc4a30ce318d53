#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace booking {

// Objects keep their keys in the order written, so replies list fields as the data does.
using Json = nlohmann::ordered_json;

// The service's fixed data, read once from the data folder (cities, areas,
// chains, hotels with rooms and rate plans, comments, surroundings, seed users,
// promotions, trains). Read-only after loading, so any thread may use it.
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

    const std::vector<Json>& hotels() const { return m_hotels; }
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
    Json m_cities;
    Json m_areas;
    Json m_chains;
    std::vector<Json> m_hotels;
    std::map<std::string, std::size_t> m_hotelIndex;
    Json m_comments;
    Json m_around;
    Json m_users;
    Json m_extras;
    Json m_trains;
    Json m_empty = Json::array(); // braces would make a list holding one empty list
};

} // namespace booking
