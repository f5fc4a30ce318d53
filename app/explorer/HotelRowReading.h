#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace lirvo {
class HotelListViewCell;
}

namespace lirvo::explorer {

// A hotel row as the hotel lists show it (the search list, the frequent hotels, the favourites) and
// as one entry of a list reply gives it, read here on the check's own terms: the name and star class
// as the reply's texts, the score as its plain text (digits, one point at most, ten at most) followed
// by 分, the price and the cash back as plain amounts. A field the reply gives in a form the check
// does not read on its own (a number where a text is meant, a negative, a word) is not compared.
class HotelRowReading final {
public:
    HotelRowReading() = delete;

    // What a row shows.
    struct Shown {
        std::string name;
        std::string score;
        std::string star;
        std::string price;
        std::string cashBack; // "" when hidden
    };
    static Shown of(HotelListViewCell& cell);

    // How the list shows a price or cash back below 1: the frequent hotels leave the price out and show
    // cash back as "￥0"; the search list shows the amount as it is and hides the cash back.
    enum class Small { kLeftOut, kAsIs };
    // Why the row differs from the reply's `entry`, if it does ("the price 298 where the reply gives
    // 318").
    static std::optional<std::string> differs(const Shown& shown, const nlohmann::json& entry, Small small);
    // The hotel's id an entry names (a text or a whole number); none otherwise.
    static std::optional<std::string> idOf(const nlohmann::json& entry);
    // The reply's text of an entry's field, when it is one.
    static std::optional<std::string> textOf(const nlohmann::json& entry, const char* key);
    // A shown text as a broken check quotes it.
    static std::string quoted(const std::string& text);
    // "名字 ￥298": a row as a broken check names it.
    static std::string describe(const Shown& shown);
};

} // namespace lirvo::explorer
