/*
 * Loads the booking data from a folder of JSON files and answers look-ups in it. Catalog::load
 * parses some files at once; for the rest it keeps the text, checked by QuickTextCheck and, when
 * that says false, by TextCheck. The look-ups reach the kept texts through parsed() or
 * indexHotels(), which build the JSON once under the file's once_flag. That late parse reports no
 * error, so a text must pass its check in load before a look-up touches it. City, area and hotel
 * pointers lead into the catalog's own storage, so a caller must keep the catalog alive while
 * using them.
 */
#include "booking/Catalog.h"
#include "booking/JsonRead.h"

#include "core/FreshPages.h"

#include <cstddef>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>

namespace booking {

namespace {

bool readText(const std::string& path, std::string& out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error)
            *error = "cannot read data file " + path;
        return false;
    }
    // In one read of the file's size (a stream copy grows its buffer piece by piece).
    file.seekg(0, std::ios::end);
    // tellg gives -1 when the size cannot be told; `bytes` is then 0 and the test after the resize
    // turns it into the read error. An empty file passes here with zero bytes read, and the JSON
    // check refuses its text later.
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
    out.reserve(bytes);
    // The order matters: reserve fixes the buffer first, so the address given to makePresent is
    // the one that resize fills and read writes to.
    core::FreshPages::makePresent(out.data(), bytes);
    out.resize(bytes);
    if (size < 0 || !file.read(out.data(), size)) {
        if (error)
            *error = "cannot read data file " + path;
        return false;
    }
    return true;
}

bool readJson(const std::string& path, Json& out, bool wantArray, std::string* error) {
    std::string text;
    if (!readText(path, text, error))
        return false;
    // With exceptions off, bad text gives a discarded value instead of a throw, so that has to be
    // tested as well as the kind of the root.
    out = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded() || (wantArray ? !out.is_array() : !out.is_object())) {
        if (error)
            *error = "data file " + path + " is not a JSON " + (wantArray ? "array" : "object");
        return false;
    }
    return true;
}

// Checks a data file's text without making its JSON: well formed, the root of
// the wanted kind and, for the hotels, every hotel an object with a string "id".
class TextCheck final : public nlohmann::json_sax<Json> {
public:
    enum class Outcome { Good, NotJson, NoHotelId };

    static Outcome check(const std::string& text, bool wantArray, bool hotels) {
        TextCheck checker(wantArray, hotels);
        // The parser calls the handlers below as it walks the text, and one that returns false
        // ends the walk. m_noHotelId is looked at first because such a stop also makes `read`
        // false and would otherwise be told as NotJson.
        const bool read = Json::sax_parse(text, &checker);
        if (checker.m_noHotelId)
            return Outcome::NoHotelId;
        return read && checker.m_open.empty() ? Outcome::Good : Outcome::NotJson;
    }

    bool null() override { return begins(Kind::Other); }
    bool boolean(bool) override { return begins(Kind::Other); }
    bool number_integer(number_integer_t) override { return begins(Kind::Other); }
    bool number_unsigned(number_unsigned_t) override { return begins(Kind::Other); }
    bool number_float(number_float_t, const string_t&) override { return begins(Kind::Other); }
    bool string(string_t&) override { return begins(Kind::String); }
    bool binary(binary_t&) override { return begins(Kind::Other); }
    bool start_object(std::size_t) override {
        // begins() must see the depth of the parent, so it runs before the push. In [{"id":"a"}]
        // the hotel's brace is judged at depth 1; the push then makes the depth 2 and inHotel()
        // true.
        if (!begins(Kind::Object))
            return false;
        m_open.push_back(Kind::Object);
        if (inHotel())
            m_hotelHasId = false;
        return true;
    }
    bool key(string_t& name) override {
        m_idNext = inHotel() && name == "id";
        return true;
    }
    bool end_object() override {
        // Asked before the pop, while the depth still counts the object that is closing.
        if (inHotel() && !m_hotelHasId) {
            m_noHotelId = true;
            return false;
        }
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (!begins(Kind::Array))
            return false;
        m_open.push_back(Kind::Array);
        return true;
    }
    bool end_array() override {
        m_open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Kind { Object, Array, String, Other };

    TextCheck(bool wantArray, bool hotels)
        : m_wantArray(wantArray)
        , m_hotels(hotels) {}

    // Directly inside one hotel of the list.
    bool inHotel() const { return m_hotels && m_open.size() == 2; }

    // A value of `kind` begins at the current depth; false stops the check.
    bool begins(Kind kind) {
        if (m_open.empty())
            return kind == (m_wantArray ? Kind::Array : Kind::Object);
        // A list entry that is no object, such as the 5 in [5], counts as a hotel without an id.
        if (m_hotels && m_open.size() == 1 && kind != Kind::Object) {
            m_noHotelId = true;
            return false;
        }
        // The value after the key "id" uses up the flag whatever its kind. When "id":7 is the only
        // id, m_hotelHasId stays false and end_object() refuses the hotel.
        if (inHotel() && m_idNext) {
            m_idNext = false;
            m_hotelHasId = m_hotelHasId || kind == Kind::String;
        }
        return true;
    }

    const bool m_wantArray;
    const bool m_hotels;
    std::vector<Kind> m_open; // the containers the text is in, outermost first
    bool m_idNext{false};
    // Speaks of the hotel now open; start_object() resets it for the next one.
    bool m_hotelHasId{false};
    bool m_noHotelId{false};
};

// A quick look at a data file's text for the usual case, many times faster
// than the parser's own walk: true only when the text is certainly what
// TextCheck calls good. It knows less JSON than the parser (no \u escapes,
// no exponents, no byte-order mark, short numbers, limited nesting, keys of a
// hotel without escapes) and says false to anything else, good or bad:
// TextCheck then decides, and words what is wrong.
class QuickTextCheck final {
public:
    static bool good(std::string_view text, bool wantArray, bool hotels) {
        QuickTextCheck check(text, hotels);
        check.skipBlanks();
        if (check.m_at == check.m_end || *check.m_at != (wantArray ? '[' : '{'))
            return false;
        if (!check.value(0, nullptr))
            return false;
        // Only blanks may follow the root, so two values in a row, as in [] [], are refused.
        check.skipBlanks();
        return check.m_at == check.m_end;
    }

private:
    // value(), object() and array() call one another once per nesting level, so this bounds the
    // stack they use. TextCheck keeps its open containers in a vector instead and can take deeper
    // text.
    static constexpr int kMaxDepth = 256;
    // Up to this many characters a number always reads as a finite value.
    static constexpr std::ptrdiff_t kMaxNumberLength = 300;

    QuickTextCheck(std::string_view text, bool hotels)
        : m_at(reinterpret_cast<const unsigned char*>(text.data()))
        , m_end(m_at + text.size())
        , m_hotels(hotels) {}

    void skipBlanks() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool next(unsigned char wanted) {
        skipBlanks();
        if (m_at == m_end || *m_at != wanted)
            return false;
        ++m_at;
        return true;
    }

    // The value at the cursor; *isString tells whether it was a string.
    bool value(int depth, bool* isString) {
        skipBlanks();
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            // The depth passed on is that of the container being entered: value(0) opens the root
            // list as 1, and a hotel in it is 2, the number object() tests for.
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            if (isString)
                *isString = true;
            return string(nullptr);
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            // Characters that begin no value come here too. For the ] in [1,] number() finds no
            // digit and says false, which is how a comma before the close is refused.
            return number();
        }
    }

    bool object(int depth) {
        if (depth > kMaxDepth)
            return false;
        // The root list's objects are the hotels.
        const bool hotel = m_hotels && depth == 2;
        bool hasId = false;
        ++m_at;
        skipBlanks();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return !hotel;
        }
        for (;;) {
            skipBlanks();
            if (m_at == m_end || *m_at != '"')
                return false;
            // string() leaves the cursor behind the closing quote, so the key's raw bytes end at
            // m_at - 1. For "id" the cursor stops at keyStart + 3 and the length is 3 - 1 = 2.
            const unsigned char* keyStart = m_at + 1;
            bool escaped = false;
            // The name is compared below as raw bytes, so a hotel's key with an escape is left to
            // TextCheck, which gets it decoded.
            if (!string(&escaped) || (hotel && escaped))
                return false;
            const std::string_view key(reinterpret_cast<const char*>(keyStart),
                                       static_cast<std::size_t>(m_at - 1 - keyStart));
            if (!next(':'))
                return false;
            bool isString = false;
            if (!value(depth, &isString))
                return false;
            hasId = hasId || (hotel && isString && key == "id");
            skipBlanks();
            if (m_at == m_end)
                return false;
            if (*m_at == '}') {
                ++m_at;
                return !hotel || hasId;
            }
            if (*m_at++ != ',')
                return false;
        }
    }

    bool array(int depth) {
        if (depth > kMaxDepth)
            return false;
        ++m_at;
        skipBlanks();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipBlanks();
            // Every hotel is an object.
            if (m_hotels && depth == 1 && (m_at == m_end || *m_at != '{'))
                return false;
            if (!value(depth, nullptr))
                return false;
            skipBlanks();
            if (m_at == m_end)
                return false;
            if (*m_at == ']') {
                ++m_at;
                return true;
            }
            if (*m_at++ != ',')
                return false;
        }
    }

    // A string at its opening quote; *escaped tells whether it held an escape.
    bool string(bool* escaped) {
        ++m_at;
        while (m_at != m_end) {
            const unsigned char c = *m_at;
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (m_end - m_at < 2)
                    return false;
                switch (m_at[1]) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    break;
                default:
                    return false; // \u among them
                }
                if (escaped)
                    *escaped = true;
                m_at += 2;
                continue;
            }
            if (c < 0x20)
                return false;
            if (c < 0x80) {
                ++m_at;
                continue;
            }
            const int length = utf8Length();
            if (length == 0)
                return false;
            m_at += length;
        }
        return false;
    }

    // The length of the UTF-8 sequence at the cursor (RFC 3629: no overlong
    // forms, no surrogates, nothing past U+10FFFF); 0 when it is not one.
    int utf8Length() const {
        // The bound is tested before the byte is read, so a sequence cut off by the end of the
        // text gives 0 and not a read past it.
        auto follows = [this](std::ptrdiff_t i, unsigned low = 0x80, unsigned high = 0xBF) {
            return m_end - m_at > i && m_at[i] >= low && m_at[i] <= high;
        };
        const unsigned c = *m_at;
        if (c >= 0xC2 && c <= 0xDF)
            return follows(1) ? 2 : 0;
        // The narrowed second byte shuts out overlong forms: 0xE0 0x80 0x80 would spell U+0000 in
        // three bytes. Below, 0xED stops at 0x9F because 0xED 0xA0 0x80 would be U+D800, the first
        // surrogate.
        if (c == 0xE0)
            return follows(1, 0xA0) && follows(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return follows(1) && follows(2) ? 3 : 0;
        if (c == 0xED)
            return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
        if (c == 0xF0)
            return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return follows(1) && follows(2) && follows(3) ? 4 : 0;
        if (c == 0xF4)
            return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
        return 0;
    }

    bool word(std::string_view text) {
        if (static_cast<std::size_t>(m_end - m_at) < text.size() ||
            std::string_view(reinterpret_cast<const char*>(m_at), text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    bool number() {
        const unsigned char* start = m_at;
        auto digit = [this] { return m_at != m_end && *m_at >= '0' && *m_at <= '9'; };
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        // A leading zero ends the whole part. For 01 the 1 stays at the cursor, and the caller,
        // expecting a comma, a closing bracket or the end, refuses it.
        if (m_at != m_end && *m_at == '0')
            ++m_at;
        else if (digit())
            while (digit())
                ++m_at;
        else
            return false;
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            if (!digit())
                return false;
            while (digit())
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E'))
            return false;
        // Without an exponent, 300 characters stay below 1e300, while a double reaches about
        // 1.8e308.
        return m_at - start <= kMaxNumberLength;
    }

    // Points at the first character not yet read and never passes m_end; both lead into the
    // caller's text, which must outlive the check.
    const unsigned char* m_at;
    const unsigned char* const m_end;
    const bool m_hotels;
};

} // namespace

std::shared_ptr<const Catalog> Catalog::load(const std::string& directory, std::string* error) {
    auto catalog = std::make_shared<Catalog>();
    auto file = [&](const char* name) { return directory + "/" + name; };
    // A file a start does not need is checked now and made into JSON when first read.
    auto checked = [&](const char* name, bool wantArray, Deferred& into, std::string* error) {
        const std::string path = file(name);
        if (!readText(path, into.text, error))
            return false;
        const bool hotels = &into == &catalog->m_hotelsFile;
        // False here means undecided, not bad; only TextCheck's verdict may fail the load.
        if (QuickTextCheck::good(into.text, wantArray, hotels))
            return true;
        switch (TextCheck::check(into.text, wantArray, hotels)) {
        case TextCheck::Outcome::Good:
            return true;
        case TextCheck::Outcome::NoHotelId:
            if (error)
                *error = "data file " + path + " has a hotel without an id";
            return false;
        case TextCheck::Outcome::NotJson:
            break;
        }
        if (error)
            *error = "data file " + path + " is not a JSON " + (wantArray ? "array" : "object");
        return false;
    };
    // The hotels file, by far the largest, is checked on a thread of its own while the
    // others are read; a failure is still told for the first file in this order that failed.
    std::string hotelsError;
    bool hotelsRead = false;
    // Both threads run the same lambda, but each call fills its own Deferred and the threads have
    // separate error strings, so no lock is needed. The main thread's errors are split in two
    // because the hotels file stands between them in the order of telling.
    std::string beforeError;
    std::string afterError;
    bool before = false;
    bool after = false;
    {
        // The jthread joins at the end of this block, even when an exception leaves it, so
        // hotelsRead and hotelsError are complete before they are read below.
        std::jthread hotels(
            [&] { hotelsRead = checked("hotels.json", true, catalog->m_hotelsFile, &hotelsError); });
        before = readJson(file("cities.json"), catalog->m_cities, true, &beforeError) &&
                 checked("areas.json", false, catalog->m_areas, &beforeError) &&
                 readJson(file("chains.json"), catalog->m_chains, false, &beforeError);
        after = before && checked("comments.json", false, catalog->m_comments, &afterError) &&
                checked("around.json", false, catalog->m_around, &afterError) &&
                readJson(file("users.json"), catalog->m_users, true, &afterError) &&
                readJson(file("extras.json"), catalog->m_extras, false, &afterError) &&
                readJson(file("trains.json"), catalog->m_trains, false, &afterError);
    }
    if (!before || !hotelsRead || !after) {
        if (error)
            *error = !before ? beforeError : !hotelsRead ? hotelsError : afterError;
        return nullptr;
    }
    // chainCategories() and chains() use operator[] on a const Json, which must not be given a
    // missing key, so the presence of both is made sure of here.
    if (!catalog->m_chains.contains("categories") || !catalog->m_chains.contains("chains")) {
        if (error)
            *error = "data file " + file("chains.json") + " lacks categories or chains";
        return nullptr;
    }
    return catalog;
}

const Json& Catalog::parsed(Deferred& file) const {
    // A thread that arrives during the parse waits in call_once; later calls go straight to the
    // finished value.
    std::call_once(file.once, [&file] {
        // Checked when the catalog loaded, so it reads.
        file.value = Json::parse(file.text, nullptr, /*allow_exceptions=*/false);
        // Swapping with an empty string gives the buffer back, where clear() would keep its
        // capacity.
        std::string().swap(file.text);
    });
    return file.value;
}

void Catalog::indexHotels() const {
    // This uses up the once_flag of m_hotelsFile and leaves its `value` unset, so the hotels must
    // be read through this method and not through parsed().
    std::call_once(m_hotelsFile.once, [this] {
        // Checked when the catalog loaded: a list of objects, each with a string "id".
        Json hotels = Json::parse(m_hotelsFile.text, nullptr, /*allow_exceptions=*/false);
        std::string().swap(m_hotelsFile.text);
        m_hotels.reserve(hotels.size());
        for (auto& hotel : hotels) {
            // The id is read before the next line moves the hotel away. The index holds positions:
            // the first hotel gets 0, the second 1. If an id occurs twice, the later position
            // replaces the earlier one, though both hotels stay in the list.
            m_hotelIndex[hotel["id"].get<std::string>()] = m_hotels.size();
            m_hotels.push_back(std::move(hotel));
        }
    });
}

const std::vector<Json>& Catalog::hotels() const {
    indexHotels();
    return m_hotels;
}

const Json* Catalog::city(const std::string& ecityid) const {
    // Walks the list in file order, so the first match wins; an entry without the field counts as
    // having an empty id.
    for (const auto& city : m_cities) {
        if (city.value("ecityid", "") == ecityid)
            return &city;
    }
    return nullptr;
}

const Json* Catalog::areasOf(const std::string& ecityid) const {
    const Json& areas = parsed(m_areas);
    auto it = areas.find(ecityid);
    return it == areas.end() ? nullptr : &*it;
}

Catalog::AreaRef Catalog::area(const std::string& id) const {
    const Json& areas = parsed(m_areas);
    for (auto cityIt = areas.begin(); cityIt != areas.end(); ++cityIt) {
        for (auto kindIt = cityIt->begin(); kindIt != cityIt->end(); ++kindIt) {
            if (kindIt.key() == "subway")
                continue;
            for (const auto& area : *kindIt) {
                if (area.value("id", "") == id)
                    return {&area, kindIt.key(), cityIt.key()};
            }
        }
    }
    // No match: `area` is null and both texts are empty, so callers must test the pointer.
    return {};
}

const Json* Catalog::chain(const std::string& id) const {
    for (const auto& chain : chains()) {
        if (chain.value("id", "") == id)
            return &chain;
    }
    return nullptr;
}

const Json* Catalog::hotel(const std::string& id) const {
    indexHotels();
    auto it = m_hotelIndex.find(id);
    // The pointer stays good because m_hotels no longer changes once indexHotels() has run.
    return it == m_hotelIndex.end() ? nullptr : &m_hotels[it->second];
}

const Json* Catalog::room(const Json& hotel, const std::string& rid) const {
    for (const auto& room : JsonRead::list(hotel, "rooms")) {
        if (room.value("rid", "") == rid)
            return &room;
    }
    return nullptr;
}

const Json* Catalog::plan(const Json& room, const std::string& planid) const {
    for (const auto& plan : JsonRead::list(room, "plans")) {
        if (plan.value("planid", "") == planid)
            return &plan;
    }
    return nullptr;
}

const Json& Catalog::comments(const std::string& hotelId) const {
    const Json& comments = parsed(m_comments);
    auto it = comments.find(hotelId);
    // Both sides are const Json lvalues, so the reference leads to stored data and not to a
    // temporary copy.
    return it == comments.end() ? m_empty : *it;
}

const Json& Catalog::around(const std::string& ecityid) const {
    const Json& around = parsed(m_around);
    auto it = around.find(ecityid);
    return it == around.end() ? m_empty : *it;
}

} // namespace booking
