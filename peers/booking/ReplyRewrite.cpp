/*
 * Parses a JSON reply body, changes the values in it according to a kind, and writes it out again.
 * The public apply picks the part of the reply to change, rewrite chooses the change for the kind,
 * and eachValue carries it to the nested values, inner ones first. The word table serves the
 * lookups between kinds and words in both directions.
 */
#include "ReplyRewrite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace booking {

namespace {

using Json = nlohmann::ordered_json;

// The length of a text rewritten long (characters): past any field a screen lays out. Kept
// under a few kilobytes: a long text the client sends back (a member id, a key) goes into a
// request's address, and the server library under this stand-in misreads a request head whose
// header line runs across its 4,096-byte read (it answers 400, and reads the rest as a request).
constexpr std::size_t kLongTextCharacters = 1000;

// The order here is the order kindWords gives out. The array's size has to match the list: a
// larger size would leave an entry with a null name, which kindNamed would then compare with a
// string.
const std::array<std::pair<ReplyRewrite::Kind, const char*>, 8> kWords{{
    {ReplyRewrite::Kind::Nulls, "nulls"},
    {ReplyRewrite::Kind::WrongTypes, "types"},
    {ReplyRewrite::Kind::Missing, "missing"},
    {ReplyRewrite::Kind::EmptyResult, "empty-result"},
    {ReplyRewrite::Kind::Negative, "negative"},
    {ReplyRewrite::Kind::PriceText, "price-text"},
    {ReplyRewrite::Kind::EntryTexts, "entry-texts"},
    {ReplyRewrite::Kind::LongTexts, "long-texts"},
}};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A field holding an amount or a count, by its name.
bool amountField(const std::string& name) {
    const std::string key = lower(name);
    // Any part of the name counts, whatever its case, so "totalPrice" and "roomNum" both match
    // while "address" does not.
    for (const char* word : {"price", "total", "money", "amount", "num", "count", "jiangjin", "romms"}) {
        if (key.find(word) != std::string::npos)
            return true;
    }
    return false;
}

bool priceField(const std::string& name) {
    const std::string key = lower(name);
    return key.find("price") != std::string::npos || key.find("total") != std::string::npos;
}

// Accepts an unsigned number written as text: "12.50" passes, while "", "-3" and ".5" do not,
// because the first character has to be a digit.
bool digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isdigit(c) || c == '.';
    }) && std::isdigit(static_cast<unsigned char>(text.front()));
}

// Each value below `value` (its own field name `name`) handed to `change`, leaves first.
template <typename Change> void eachValue(Json& value, const std::string& name, const Change& change) {
    // An object's members come with their own keys, while the items of an array keep the array's
    // name: in {"price": [1, 2]} both numbers are handed on as "price".
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            eachValue(it.value(), it.key(), change);
    } else if (value.is_array()) {
        for (Json& item : value)
            eachValue(item, name, change);
    }
    // Runs after the loops over the children, so a change may replace a whole container without
    // upsetting an iteration over it. Containers are handed over too, which is why the changes
    // below check the type before they act.
    change(value, name);
}

void rewrite(ReplyRewrite::Kind kind, Json& result) {
    using Kind = ReplyRewrite::Kind;
    switch (kind) {
    case Kind::Nulls:
        eachValue(result, "", [](Json& value, const std::string&) {
            if (value.is_string() || value.is_number())
                value = nullptr;
        });
        break;
    case Kind::WrongTypes:
        eachValue(result, "", [](Json& value, const std::string&) {
            if (value.is_string()) {
                const std::string text = value.get<std::string>();
                // A text of digits keeps its value, so "12.5" becomes 12.5; any other text becomes
                // its length in bytes, so "abc" becomes 3 and "" becomes 0.
                value = digits(text) ? Json(std::stod(text)) : Json(static_cast<long>(text.size()));
            } else if (value.is_number() || value.is_boolean()) {
                value = value.dump();
            }
        });
        break;
    case Kind::Missing:
        eachValue(result, "", [](Json& value, const std::string&) {
            if (!value.is_object())
                return;
            Json kept = Json::object();
            std::size_t index = 0;
            // Keeps the fields at even places, counted from 0 in written order, which ordered_json
            // preserves: of a, b and c, a and c stay. Nested objects were already halved before
            // this one.
            for (auto it = value.begin(); it != value.end(); ++it, ++index) {
                if (index % 2 == 0)
                    kept[it.key()] = it.value();
            }
            value = std::move(kept);
        });
        break;
    case Kind::EmptyResult:
        result = result.is_array() ? Json::array() : result.is_string() ? Json("") : Json::object();
        break;
    case Kind::Negative:
        eachValue(result, "", [](Json& value, const std::string& name) {
            if (!amountField(name))
                return;
            // The lower bound of 1 makes a zero turn negative too: 0 becomes minus one, 250
            // becomes minus 250.
            if (value.is_number())
                value = value.is_number_float() ? -std::max(1.0, value.get<double>())
                                                : -std::max<long long>(1, value.get<long long>());
            else if (value.is_string() && digits(value.get<std::string>()))
                value = "-" + value.get<std::string>();
        });
        break;
    case Kind::PriceText:
        eachValue(result, "", [](Json& value, const std::string& name) {
            if (priceField(name) && (value.is_number() || value.is_string()))
                value = "面议";
        });
        break;
    case Kind::EntryTexts:
        eachValue(result, "", [](Json& value, const std::string&) {
            if (!value.is_array())
                return;
            for (Json& item : value) {
                if (item.is_object())
                    item = "[object]";
            }
        });
        break;
    case Kind::LongTexts:
        eachValue(result, "", [](Json& value, const std::string&) {
            if (!value.is_string() || value.get<std::string>().empty())
                return;
            const std::string seed = value.get<std::string>();
            std::string text;
            // Whole copies are added, so no UTF-8 character is split and the result may overshoot:
            // a seed of 3 bytes stops after 334 copies, at 1002 bytes. An empty seed would never
            // end this loop, hence the check above.
            while (text.size() < kLongTextCharacters)
                text += seed;
            value = std::move(text);
        });
        break;
    }
}

} // namespace

std::optional<ReplyRewrite::Kind> ReplyRewrite::kindNamed(const std::string& word) {
    for (const auto& [kind, name] : kWords) {
        if (word == name)
            return kind;
    }
    return std::nullopt;
}

const std::vector<std::string>& ReplyRewrite::kindWords() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> all;
        for (const auto& entry : kWords)
            all.emplace_back(entry.second);
        return all;
    }();
    return words;
}

std::string ReplyRewrite::wordOf(Kind kind) {
    for (const auto& [each, name] : kWords) {
        if (each == kind)
            return name;
    }
    return {};
}

std::optional<std::string> ReplyRewrite::apply(Kind kind, const std::string& body) {
    // The false argument turns a parse error into a discarded value instead of an exception, so a
    // body that is not JSON ends in nullopt.
    Json reply = Json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object())
        return std::nullopt;
    // A reply without a result (a refusal, a bare acknowledgement) is rewritten as a whole.
    if (reply.contains("result"))
        rewrite(kind, reply["result"]);
    else if (kind != Kind::EmptyResult)
        for (auto it = reply.begin(); it != reply.end(); ++it) {
            if (it.key() != "isok" && it.key() != "msg")
                rewrite(kind, it.value());
        }
    else
        reply["result"] = Json::object();
    try {
        return reply.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // a text that is no UTF-8 goes out as the service wrote it
    }
}

} // namespace booking
