/*
 * Translates between two sets of keys: the short ones of a city-list entry are read into a
 * citysItem, and the same five values are written out under its field names for a picker row.
 */
#include "search/citysItem.h"

namespace lirvo {

citysItem citysItem::fromCityList(const core::Value& city) {
    // Fields with no source key here, such as city_id, stay empty strings.
    citysItem item;
    item.city_cName = city["cname"].stringValue();
    item.city_cid = city["ecityid"].stringValue();
    item.city_abcd = city["abcd"].stringValue();
    item.city_pinyin = city["pinyin"].stringValue();
    item.city_suoxie = city["suoxie"].stringValue();
    return item;
}

core::Value citysItem::toValue() const {
    return core::Value::dictionary({{"city_cName", city_cName},
                                    {"city_cid", city_cid},
                                    {"city_abcd", city_abcd},
                                    {"city_pinyin", city_pinyin},
                                    {"city_suoxie", city_suoxie}});
}

} // namespace lirvo
