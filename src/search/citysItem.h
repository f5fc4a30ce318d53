#pragma once

#include "core/Value.h"

#include <string>

namespace lirvo {

// One city of the city picker. The picker reads the id, name, index letter,
// pinyin and abbreviation; the rest travel along unused. The picker's rows
// are dictionaries under these field names (`toValue`).
struct citysItem {
    std::string city_id;
    std::string city_cid; // the city's id, "0101"
    std::string city_pid;
    std::string city_pName;
    std::string city_cName; // shown and handed back
    std::string city_areaid;
    std::string city_abcd;   // index letter "A" to "Z"
    std::string city_suoxie; // abbreviation, third search field
    std::string city_pinyin; // first search field
    std::string city_hotelNum;
    std::string city_newRecord;
    std::string city_acName;
    std::string city_baidu_lat;
    std::string city_baidu_lug;
    std::string city_xianid;

    // An entry of the city list ("cname", "ecityid", "abcd", "pinyin", "suoxie").
    static citysItem fromCityList(const core::Value& city);
    // The five fields the picker reads, as a row dictionary.
    core::Value toValue() const;
};

// A lighter city record; the picker does not use it.
struct CityListItem {
    std::string abcd;
    std::string areaid;
    std::string cname;
    std::string ecityid;
    std::string pinyin;
    std::string suoxie;
};

} // namespace lirvo
