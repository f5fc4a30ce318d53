#pragma once

#include "booking/LoggedRequest.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo::explorer {

// One row of a list as it shows: each field it shows (a hotel, a date, an amount, a state…) by the
// name the check gives it, as its label reads.
using ShownRow = std::map<std::string, std::string>;

// A list on show: how many rows it has, and the fields of those on screen by their place in it.
struct ShownList {
    int count{0};
    std::map<int, ShownRow> visible;
};

// What a row must show, by the check's own reading of the entry at its place: each field's text,
// and the fields whose entry value the check cannot read (a row may show anything there).
struct ExpectedRow {
    ShownRow fields;
    std::set<std::string> unread;
};

// What the explorer reads of each screen the app registers, one entry a screen: its row reading
// (the check that holds each row's fields to the entry at its place in what the list read, on the
// check's own reading of the reply or of the store, and the function that reads the rows on
// screen), or why it lists nothing read from the service (a form, a list of the phone's own, a
// static page, one record held by another check…). A test holds the entries to the screens the
// app registers, so a new screen comes with its reading or its reason.
struct ListReading {
    std::string_view screen; // the class it registers, or the class that puts it up
    std::string_view check;  // the check that reads its rows; empty with a reason
    // The rows on show, field by field; none while they cannot be read (a row being typed into).
    std::optional<ShownList> (*rows)(ui::ViewController& screen){nullptr};
    std::string_view reason; // why it lists nothing read from the service; empty with a reading
};

namespace listReadings {

// The stand-in held or delayed `request`: its answer may have come after others sent later.
bool answerHeldBack(const booking::LoggedRequest& request);

// Every entry, one a screen.
std::span<const ListReading> all();
// The entry of `screen`; none for a screen with no entry.
const ListReading* of(std::string_view screen);
// The rows `screen` shows by its entry's reading; none when it has no reading, is not loaded, or
// its rows cannot be read now.
std::optional<ShownList> rowsOf(ui::ViewController& screen);
// What `entries` lack for the screens `registered`: a screen with no entry, an entry with neither a
// reading nor a reason (or both, or a reading without its check), an entry naming no screen
// registered, a screen with two entries. One line each; none when they match.
std::vector<std::string> gaps(const std::vector<std::string>& registered,
                              std::span<const ListReading> entries);

// The fields where `shown` differs from `expected`, as "field 「shown」 for 「expected」"; a field one
// side lacks reads as blank, so a field a row shows that the check does not expect differs. Amounts
// compare by value ("￥838.50" shows 「￥838.5」's amount).
std::vector<std::string> differences(const ShownRow& shown, const ExpectedRow& expected);
// A reply entry's field as a row shows text: a text as it is, a whole number by its digits, nothing
// for a field missing or null; none for anything else (a fraction, a list, an object, a truth).
std::optional<std::string> textOf(const nlohmann::json& entry, const char* key);
// Sets `field` of `row` to the text of the entry's `key`, or marks it unread.
void expectText(ExpectedRow& row, const char* field, const nlohmann::json& entry, const char* key,
                const std::string& before = {});

// The fields rows show, by the names the checks give them.
namespace field {
inline constexpr const char* kName = "name";
inline constexpr const char* kPhone = "phone";
inline constexpr const char* kState = "state";
inline constexpr const char* kHotel = "hotel";
inline constexpr const char* kCheckIn = "checkin";
inline constexpr const char* kCheckOut = "checkout";
inline constexpr const char* kAmount = "amount";
inline constexpr const char* kCashBack = "cashback";
inline constexpr const char* kTime = "time";
inline constexpr const char* kBonusLine = "bonusline";
inline constexpr const char* kBonus = "bonus";
inline constexpr const char* kNote = "note";
inline constexpr const char* kVerdict = "verdict";
inline constexpr const char* kScore = "score";
inline constexpr const char* kStars = "stars";
inline constexpr const char* kArea = "area";
inline constexpr const char* kDistance = "distance";
inline constexpr const char* kPrice = "price";
inline constexpr const char* kFacilities = "facilities";
inline constexpr const char* kRoom = "room";
inline constexpr const char* kCount = "count";
inline constexpr const char* kPlace = "place";
} // namespace field

} // namespace listReadings

} // namespace lirvo::explorer
