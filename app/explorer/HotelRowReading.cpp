/*
 * Turns a hotel row and a reply entry into comparable texts and names the first field in which
 * they differ. A caller takes the row's texts with of, finds the entry through idOf and passes
 * both to differs, which builds the text the row should show from the entry's raw fields. Fields
 * that textOf or amountOf cannot read are passed over. No state is kept between calls.
 */
#include "explorer/HotelRowReading.h"

#include "explorer/ScreenTextScan.h"
#include "search/HotelListViewCell.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>

namespace lirvo::explorer {

namespace {

// An amount given as a plain text ("298", "12.5"), and whether its whole part is at least 1.
std::optional<std::pair<std::string, bool>> amountOf(const nlohmann::json& entry, const char* key) {
    const std::optional<std::string> text = HotelRowReading::textOf(entry, key);
    if (!text || !ScreenTextScan::isAmount(*text) || text->size() > 12)
        return std::nullopt;
    // The text is kept as written, for comparison with the screen, and the number serves the
    // threshold alone: "12.5" gives true, "0.5" gives false.
    return std::pair{*text, std::strtod(text->c_str(), nullptr) >= 1};
}

} // namespace

HotelRowReading::Shown HotelRowReading::of(HotelListViewCell& cell) {
    Shown shown;
    shown.name = cell.nameLabel().text();
    shown.score = cell.gradeLabel().text();
    shown.star = cell.starLabel().text();
    shown.price = cell.priceLabel().text();
    // A hidden label counts as empty whatever text it still holds, which is what differs expects
    // when no cash back is to be seen.
    shown.cashBack = cell.backLabel().isHidden() ? std::string() : cell.backLabel().text();
    return shown;
}

std::optional<std::string> HotelRowReading::differs(const Shown& shown, const nlohmann::json& entry,
                                                    Small small) {
    const auto differ = [](const char* field, const std::string& seen, const std::string& given) {
        return std::optional<std::string>("the " + std::string(field) + " " + quoted(seen) +
                                          " where the reply gives " + quoted(given));
    };
    if (const std::optional<std::string> name = textOf(entry, "hotelname"); name && *name != shown.name)
        return differ("name", shown.name, *name);
    if (const std::optional<std::string> star = textOf(entry, "xingji"); star && *star != shown.star)
        return differ("star class", shown.star, *star);
    if (const std::optional<std::string> score = textOf(entry, "comment_scores")) {
        // "4.5" expects "4.5分" and an empty score expects an empty label. A score such as "11" is
        // above ten and not empty, so it is not compared.
        const bool readable = ScreenTextScan::isAmount(*score) && score->size() <= 12 &&
                              std::strtod(score->c_str(), nullptr) <= 10;
        const std::string expected = readable ? *score + "分" : std::string();
        if ((readable || score->empty()) && shown.score != expected)
            return differ("score", shown.score, *score);
    }
    if (const auto price = amountOf(entry, "min_jiage")) {
        // "298" is expected unchanged in both modes; "0.5" is expected as "0.5" under kAsIs and as
        // an empty label under kLeftOut.
        const std::string expected = price->second || small == Small::kAsIs ? price->first : std::string();
        if (shown.price != expected)
            return differ("price", shown.price, price->first);
    }
    if (const auto back = amountOf(entry, "fanxian")) {
        // "15" expects "￥15" in both modes; "0.5" expects "￥0" under kLeftOut and no visible cash
        // back under kAsIs.
        const std::string expected =
            back->second ? "￥" + back->first : (small == Small::kLeftOut ? "￥0" : std::string());
        if (shown.cashBack != expected)
            return differ("cash back", shown.cashBack, back->first);
    }
    return std::nullopt;
}

std::optional<std::string> HotelRowReading::idOf(const nlohmann::json& entry) {
    if (!entry.is_object() || !entry.contains("id"))
        return std::nullopt;
    // Ids are brought to one text form: "12345", 12345 and 12345.0 all give "12345", while 12.5
    // gives none. For a float the 1e15 bound is tested before the cast, which is undefined for a
    // double outside the range of long long.
    const nlohmann::json& id = entry["id"];
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer())
        return std::to_string(id.get<long long>());
    // A whole number written with a point, as a reply rewritten to other types gives a text of digits.
    if (id.is_number_float() && std::abs(id.get<double>()) < 1e15 &&
        id.get<double>() == static_cast<double>(static_cast<long long>(id.get<double>())))
        return std::to_string(static_cast<long long>(id.get<double>()));
    return std::nullopt;
}

std::optional<std::string> HotelRowReading::textOf(const nlohmann::json& entry, const char* key) {
    // The tests run in this order because operator[] on a const json value needs an object that
    // holds the key.
    if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string())
        return std::nullopt;
    return entry[key].get<std::string>();
}

std::string HotelRowReading::quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string HotelRowReading::describe(const Shown& shown) {
    return shown.name + " " + shown.price;
}

} // namespace lirvo::explorer
