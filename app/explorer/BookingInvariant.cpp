/*
 * Reads the stay and the number of rooms off the texts on the screen before the step, then holds
 * them against the booking requests among the lines the step printed. Dates sent as yyyy-MM-dd are
 * brought to the form's own wording first, so both sides compare as plain text. The first
 * difference found is returned, and nothing is kept between steps.
 */
#include "explorer/BookingInvariant.h"
#include "explorer/ScreenTextScan.h"
#include "explorer/WirePaths.h"

#include <array>
#include <sstream>
#include <string>

namespace lirvo::explorer {

std::optional<BrokenInvariant> BookingInvariant::afterStep(const StepFacts& facts,
                                                           const ScreenBefore& before) const {
    // The booking that goes out is the one the form showed when 提交订单 was pressed: its
    // dates and its number of rooms.
    std::optional<std::array<std::string, 4>> shownStay;
    std::string shownRooms;
    // The first text that reads as a stay and the first that reads as rooms count; later ones are
    // not looked at.
    for (const std::string& text : before.texts) {
        if (!shownStay)
            shownStay = ScreenTextScan::stay(text);
        if (shownRooms.empty())
            shownRooms = ScreenTextScan::rooms(text);
    }
    // With no stay on the screen there is nothing to compare a booking with. Missing rooms, by
    // contrast, skip only the check of rooms.
    if (!shownStay)
        return std::nullopt;
    // The name must open the fields or follow a blank, so it is not found inside a longer one. In
    // "tm1=2024-05-01 tm2=2024-05-03", tm2 is found at 15 and its value starts at 19; with no
    // blank after it, the value runs to the end. A missing field gives an empty string.
    const auto field = [](const std::string& fields, const std::string& name) {
        const std::size_t at = fields.find(" " + name + "=") != std::string::npos
                                   ? fields.find(" " + name + "=") + 1
                                   : (fields.rfind(name + "=", 0) == 0 ? 0 : std::string::npos);
        if (at == std::string::npos)
            return std::string();
        const std::size_t start = at + name.size() + 1;
        return fields.substr(start, fields.find(' ', start) - start);
    };
    const auto monthDay = [](const std::string& date) {
        // yyyy-MM-dd as the form shows it: "5月1日".
        if (date.size() != 10)
            return date;
        // Going through a number drops the leading zero: "2024-05-01" gives "05" and "01", so
        // 5月1日. A value of another length is passed on as it is, so a missing date differs from
        // the form's and is reported.
        return std::to_string(std::stoi(date.substr(5, 2))) + "月" +
               std::to_string(std::stoi(date.substr(8, 2))) + "日";
    };
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        static const std::string booking = std::string("request: POST ") + WirePaths::kBooking + " ";
        if (line.rfind(booking, 0) != 0)
            continue;
        const std::string fields = line.substr(booking.size());
        // The stay's four parts are the month and day of arrival, then the month and day of
        // leaving.
        const std::string shownIn = (*shownStay)[0] + "月" + (*shownStay)[1] + "日";
        const std::string shownOut = (*shownStay)[2] + "月" + (*shownStay)[3] + "日";
        const std::string sentIn = monthDay(field(fields, "tm1"));
        const std::string sentOut = monthDay(field(fields, "tm2"));
        if (sentIn != shownIn || sentOut != shownOut)
            return BrokenInvariant{"booking", "the form showed " + shownIn + " to " + shownOut +
                                                  " and the booking sent " + sentIn + " to " + sentOut};
        if (!shownRooms.empty() && field(fields, "roomNum") != shownRooms)
            return BrokenInvariant{"booking",
                                   "the form showed " + shownRooms +
                                       " rooms and the booking sent roomNum=" + field(fields, "roomNum")};
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
