#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// The city and location side of the search: the cities the booking service
// covers, the location and hotel-name keyword categories of a city, the city
// a position lies in, and type-ahead suggestions for a keyword.
//
// Each reply's "result" is kept as the JSON reader made it, one property per
// operation; a reply whose "isok" is 0, or that has no "result", leaves that
// property null, and serviceFinished(11) follows either way.
class LactionService final : public ServiceBase {
public:
    enum State : unsigned {
        kCityList = 0,          // getCityList -> city_arrs
        kJianChe = 1,           // getJianChe -> JianChe
        kAddressByLatLng = 2,   // getAddressByLatLng -> loction_city_dic
        kSuggestKeyOrHotel = 3, // getSuggestKeyOrHotel -> suggest_array
    };

    LactionService();

    unsigned lactionServiceState() const { return static_cast<unsigned>(callState()); }

    // GET os "ios"; code over the salt alone.
    void getCityList();
    // GET ecityid; os "ios"; code over ecityid.
    void getJianChe(const core::Value& dic);
    // GET lat, lng (the caller formats each with "%f"); os "ios"; code over
    // the latitude text followed by the longitude text, exactly as sent.
    void getAddressByLatLng(const core::Value& dic);
    // GET ecityid, row, type, key (percent-encoded here), os (the
    // dictionary's own: nothing but the separator when it has none); code
    // over ecityid.
    void getSuggestKeyOrHotel(const core::Value& dic);

    // The city entries ({"cname", "ecityid", "abcd", "pinyin", "suoxie"} each).
    const core::Value& city_arrs() const { return m_city_arrs; }
    void setCity_arrs(core::Value value) { m_city_arrs = std::move(value); }
    // {"location": [category], "hotels": [category]}, a category being
    // {"name", "key", "list": [{"id", "name"}]}.
    const core::Value& JianChe() const { return m_JianChe; }
    void setJianChe(core::Value value) { m_JianChe = std::move(value); }
    // The place of a position: "name" and "ecityid" among others.
    const core::Value& loction_city_dic() const { return m_loction_city_dic; }
    void setLoction_city_dic(core::Value value) { m_loction_city_dic = std::move(value); }
    // The suggestions ({"id", "name"} each). The screens that own the service
    // put their keyword history here themselves while the search text is empty.
    const core::Value& suggest_array() const { return m_suggest_array; }
    void setSuggest_array(core::Value value) { m_suggest_array = std::move(value); }

protected:
    void parseJSON(const std::string& text) override;

private:
    Constants m_constants;
    core::Value m_city_arrs{core::Value::array()};
    core::Value m_JianChe{core::Value::dictionary()};
    core::Value m_loction_city_dic;
    core::Value m_suggest_array{core::Value::array()};
};

} // namespace lirvo
