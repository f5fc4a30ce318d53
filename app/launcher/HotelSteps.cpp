/*
 * Opens a hotel from the visible list screen by its id: the id is looked up in the list's own
 * array, and the matching row is scrolled to and tapped through the table.
 */
#include "launcher/HotelSteps.h"

#include "launcher/KitDriver.h"
#include "search/HotelListViewController.h"
#include "service/HotelItem.h"
#include "service/ItemList.h"
#include "ui/TableView.h"
#include "uitest/Tables.h"

#include <optional>

namespace lirvo::launcher {

// Every return path writes `note`, success included, so it must not be null.
bool openHotelFromList(const std::vector<std::string>& arguments, std::string* note) {
    auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen());
    if (!list) {
        *note = "hotel: the hotel list is not on the screen";
        return false;
    }
    if (arguments.size() != 1) {
        *note = "hotel takes the hotel's id";
        return false;
    }
    std::optional<std::size_t> row;
    std::string shown;
    const ItemList<HotelItem>& hotels = list->hotelListArray();
    // The loop runs on past a match: `!row` keeps the first of duplicate ids, and with no match
    // `shown` holds every id for the message, such as "1001 1003".
    for (std::size_t i = 0; i < hotels.size(); ++i) {
        shown += (shown.empty() ? "" : " ") + hotels[i]->hotelId.stringValue();
        if (!row && hotels[i]->hotelId.stringValue() == arguments.front())
            row = i;
    }
    if (!row) {
        *note = "hotel: the list shows no hotel " + arguments.front() + " (it shows: " + shown + ")";
        return false;
    }
    // The user scrolls the row into sight and taps it.
    ui::TableView& table = *list->tableview_();
    // The array index doubles as the row number, which relies on section 0 showing the hotels in
    // array order.
    const ui::IndexPath path = ui::IndexPath::indexPathForRow(static_cast<int>(*row), 0);
    table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
    if (!ui::test::tapRow(table, path)) {
        *note = "hotel: the row of hotel " + arguments.front() + " cannot be tapped";
        return false;
    }
    *note = "hotel " + arguments.front() + " tapped on the list";
    return true;
}

} // namespace lirvo::launcher
