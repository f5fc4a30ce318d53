/*
 * Brings the home screen's named values into the hotel list and opens the screens that follow from
 * it. The maker given to the factory builds the list and applies every entry before it returns the
 * screen, so whoever receives it finds the criteria already in its fields. On the way out, each
 * method packs its own named values, has the factory make the next screen and pushes it. The
 * keyword and filter screens also get a weak delegate to this list, through which their choice
 * comes back.
 */
#include "search/HotelListViewController.h"

#include "search/SiftViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"

#include <any>

// What crosses the screen's edges: the values the home screen hands over
// through the screen factory, and the screens the list opens (the keyword
// search, the filter screen, a hotel's detail) or leaves for.

namespace lirvo {

void HotelListViewController::registerScreen() {
    // The lambda captures nothing, so it can outlive the caller and makes a new list on each call.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        screen->applyValues(values);
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

// Entries are applied in their given order, so a name that occurs twice ends with its later value.
// An unknown name is passed over, and a field without an entry keeps its default, such as 1 for
// the list type.
void HotelListViewController::applyValues(const ScreenValues& values) {
    for (const ScreenValues::Entry& entry : values.entries()) {
        const std::string& name = entry.name;
        const core::Value& value = entry.value;
        if (name == "hotelListArray") {
            // The pointer form of any_cast gives null for another stored type instead of throwing.
            // The second test skips an empty shared list, which the setter's dereference could not
            // take.
            if (const auto* list = std::any_cast<SharedItemList<HotelItem>>(&entry.object); list && *list)
                setHotelListArray(**list);
        } else if (name == "userLocation") {
            // The entry must hold a plain Location. An optional wrapped around one is another type
            // to std::any, and the position would stay unset.
            if (const auto* position = std::any_cast<location::Location>(&entry.object))
                setUserLocation(*position);
        } else if (name == "listType") {
            setListType(value.intValue());
        } else if (name == "searchType") {
            setSearchType(value.intValue());
        } else if (name == "cityId") {
            setCityId(value.stringValue());
        } else if (name == "cityName") {
            setCityName(value.stringValue());
        } else if (name == "startTime") {
            setStartTime(value.stringValue());
        } else if (name == "endTime") {
            setEndTime(value.stringValue());
        } else if (name == "priceStartType") {
            setPriceStartType(value.intValue());
        } else if (name == "minPrice") {
            setMinPrice(value.stringValue());
        } else if (name == "maxPrice") {
            setMaxPrice(value.stringValue());
        } else if (name == "startStr") {
            setStartStr(value.stringValue());
        } else if (name == "areaHotelType") {
            setAreaHotelType(value.intValue());
        } else if (name == "areaHotelKeyType") {
            setAreaHotelKeyType(value.intValue());
        } else if (name == "areaType") {
            setAreaType(value.intValue());
        } else if (name == "areaId") {
            setAreaId(value.stringValue());
        } else if (name == "areaKey") {
            setAreaKey(value.stringValue());
        } else if (name == "areaName") {
            setAreaName(value.stringValue());
        } else if (name == "hotelType") {
            setHotelType(value.intValue());
        } else if (name == "hotelId") {
            setHotelId(value.stringValue());
        } else if (name == "hotelKey") {
            setHotelKey(value.stringValue());
        } else if (name == "hotelName") {
            setHotelName(value.stringValue());
        } else if (name == "totalHotels") {
            setTotalHotels(value.intValue());
        } else if (name == "page") {
            setPage(value.intValue());
        } else if (name == "totalPage") {
            setTotalPage(value.intValue());
        } else if (name == "keyName") {
            setKeyName(value.stringValue());
        } else if (name == "loactionName") {
            setLoactionName(value.stringValue());
        }
    }
}

void HotelListViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

void HotelListViewController::backButtonClicked() {
    stackMoves::popTop(*this);
}

void HotelListViewController::searchButtonClicked() {
    ScreenValues values;
    values.setObject("delegate", std::weak_ptr<SearchWordDelegate>(self()), "<HotelListViewController>");
    // The search type counts from 1 and the channel from 0, so type 1 goes out as 0 and type 2 as
    // 1.
    values.set("inChannel", core::Value(m_searchType - 1));
    push(ScreenFactory::shared().create("SearchWordViewController", values));
}

void HotelListViewController::pushSift() {
    std::int32_t layout = 3;
    // The nearby list takes layout 3 whatever its criteria. On the search list the area or hotel
    // choice decides first, and the search type only when that is neither 1 nor 2: with choice 0,
    // search type 1 gives layout 1, and type 2, which a long press sets, gives 3.
    if (m_listType != 2) {
        if (m_areaHotelType == 1)
            layout = 3;
        else if (m_areaHotelType == 2)
            layout = 2;
        else
            layout = m_searchType != 2 ? 1 : 3;
    }
    ScreenValues values;
    values.setObject("delegate", std::weak_ptr<SiftViewControllerDelegate>(self()),
                     "<HotelListViewController>");
    values.set("categoryLayout", core::Value(layout));
    push(ScreenFactory::shared().create(SiftViewController::kClassName, values));
}

// The hotel is dereferenced for its name, so callers must pass one that exists; pin_button checks
// its index for this reason.
void HotelListViewController::openHotelDetail(const std::shared_ptr<HotelItem>& hotel) {
    ScreenValues values;
    values.set("startTime", m_startTime).set("endTime", m_endTime);
    values.setObject("hotelItem", hotel, "<" + hotel->hotelName.description() + ">");
    push(ScreenFactory::shared().create("HotelDetailViewController", values));
}

} // namespace lirvo
