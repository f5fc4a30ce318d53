/*
 * Carries out the step that opens a hotel's detail as a tap on the hotel list would. It reads the
 * hotels from the values the list screen was given, finds the one with the requested id, and
 * pushes a detail screen on the list's own stack. Each way out writes to note, which must not be
 * null; true means the push was made.
 */
#include "HotelSteps.h"

#include "KitDriver.h"
#include "service/HotelItem.h"
#include "service/ItemList.h"
#include "shell/AppNavigationController.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ScreenFactory.h"

#include <any>

namespace lirvo::launcher {

bool openHotelFromList(const std::vector<std::string>& arguments, std::string* note) {
    auto list = std::dynamic_pointer_cast<PlaceholderScreen>(kit::visibleScreen());
    if (!list || list->className() != "HotelListViewController") {
        *note = "hotel: the hotel list is not on the screen";
        return false;
    }
    if (arguments.size() != 1) {
        *note = "hotel takes the hotel's id";
        return false;
    }
    const ScreenValues::Entry* entry = list->values().find("hotelListArray");
    // The pointer form of any_cast gives null for another stored type instead of throwing. A
    // missing entry, a wrong type and a null list thus all end in the "shows no hotel" note.
    const auto* hotels = entry ? std::any_cast<SharedItemList<HotelItem>>(&entry->object) : nullptr;
    std::shared_ptr<HotelItem> item;
    std::string shown;
    if (hotels && *hotels) {
        for (const auto& hotel : **hotels) {
            // Runs on after a match to collect the ids for the failure note, such as "1003 1004";
            // with duplicate ids the first hotel is kept.
            shown += (shown.empty() ? "" : " ") + hotel->hotelId.stringValue();
            if (!item && hotel->hotelId.stringValue() == arguments.front())
                item = hotel;
        }
    }
    if (!item) {
        *note = "hotel: the list shows no hotel " + arguments.front() + " (it shows: " + shown + ")";
        return false;
    }
    auto* stack = dynamic_cast<AppNavigationController*>(list->navigationController());
    if (stack == nullptr) {
        *note = "hotel: the list is in no stack";
        return false;
    }
    // The stay's dates are copied from the list, so the detail opens for the same nights that were
    // searched.
    auto detail = ScreenFactory::shared().create(
        "HotelDetailViewController",
        ScreenValues()
            .setObject("hotelItem", item, "<HotelItem " + arguments.front() + ">")
            .set("startTime", list->values().value("startTime"))
            .set("endTime", list->values().value("endTime")));
    stack->pushViewController(detail);
    *note = "hotel " + arguments.front() + " tapped on the list";
    return true;
}

} // namespace lirvo::launcher
