// Lists by initial letter (business districts, hotel chains, railway
// stations) filled from any JSON reply: no crash, no leak; one group per
// distinct letter, found under its letter, in the order the reply first
// names it; the group callback hears every position once; a refill from the
// same payload gives the same list.
#include "foundation/json/Json.h"
#include "fuzz/FuzzCheck.h"
#include "service/LetteredItems.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

using fuzzing::check;

struct Entry {
    core::Value name;
};

std::shared_ptr<Entry> entryOf(const core::Value& entry) {
    check(entry.isDictionary());
    auto item = std::make_shared<Entry>();
    item->name = entry["name"];
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::Value reply = lirvo::json::JSONValue(text);
    const core::Value& payload =
        reply.isDictionary() && reply["reqdata"].isDictionary() ? reply["reqdata"] : reply;

    lirvo::LetteredItems<Entry> list;
    std::size_t groupsHeard = 0;
    list.fill(payload, entryOf, [&](std::size_t position, const lirvo::ItemList<Entry>& items) {
        check(position == groupsHeard++);
        for (const auto& item : items)
            check(item != nullptr);
    });

    const core::Value& letters = payload["letters"];
    if (!letters.isArray()) {
        check(list.empty());
        return 0;
    }
    check(groupsHeard == letters.size());
    std::set<std::string> distinct;
    std::vector<std::string> order;
    for (const core::Value& letter : letters.itemsView()) {
        if (distinct.insert(letter.description()).second)
            order.push_back(letter.description());
    }
    check(list.groupLetters() == order);
    check(list.count() == order.size() + 1);
    for (const std::string& letter : order)
        check(list.items(letter) != nullptr);

    lirvo::LetteredItems<Entry> again;
    again.fill(payload, entryOf, [](std::size_t, const lirvo::ItemList<Entry>&) {});
    check(again.groupLetters() == list.groupLetters());
    for (const std::string& letter : order)
        check(again.items(letter)->size() == list.items(letter)->size());
    return 0;
}
