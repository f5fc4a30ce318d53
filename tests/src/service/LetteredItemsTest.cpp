#include "service/LetteredItems.h"
#include "foundation/json/Json.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

struct Entry {
    std::string id;
};

TEST(LetteredItemsTest, ARepeatedLetterKeepsItsFirstPlaceAndItemsAndIsMadeOnce) {
    // A three times, B once: the items made are the entries of A and B, once
    // each; every position is still seen, a repeat with A's own group.
    const core::Value payload = json::JSONValue(R"({"letters": ["A", "B", "A", "A"],
        "districts": {"A": [{"id": "a1"}, {"id": "a2"}, 7, {"id": "a3"}], "B": [{"id": "b1"}, {"id": "b2"}]}})");
    ASSERT_TRUE(payload.isDictionary());
    int made = 0;
    std::vector<std::pair<std::size_t, const ItemList<Entry>*>> seen;
    std::vector<std::size_t> sizes;
    LetteredItems<Entry> list;
    list.fill(
        payload,
        [&made](const core::Value& entry) {
            ++made;
            return std::make_shared<Entry>(Entry{entry["id"].stringValue()});
        },
        [&](std::size_t position, const ItemList<Entry>& items) {
            seen.emplace_back(position, &items);
            sizes.push_back(items.size());
        });
    EXPECT_EQ(made, 5);
    EXPECT_EQ(list.groupLetters(), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(list.items("A"));
    ASSERT_EQ(list.items("A")->size(), 3u);
    EXPECT_EQ((*list.items("A"))[2]->id, "a3");
    EXPECT_EQ(list.items("B")->size(), 2u);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 2, 3, 3}));
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].first, i);
    // The repeats are A's group as kept, the very same items.
    EXPECT_EQ(seen[2].second, list.items("A"));
    EXPECT_EQ(seen[3].second, list.items("A"));
    EXPECT_EQ(list.letters().size(), 4u);
    EXPECT_EQ(list.count(), 3u);
}

TEST(LetteredItemsTest, AReplyRepeatingOneLetterOfManyEntriesMakesItsEntriesOnce) {
    // 2,000 repeats of a letter of 3,000 entries: 3,000 items, not six million.
    std::string text = "{\"letters\":[";
    for (int i = 0; i < 2000; ++i)
        text += i ? ",\"A\"" : "\"A\"";
    text += "],\"districts\":{\"A\":[";
    for (int i = 0; i < 3000; ++i)
        text += (i ? ",{\"id\":\"" : "{\"id\":\"") + std::to_string(i) + "\"}";
    text += "]}}";
    const core::Value payload = json::JSONValue(text);
    int made = 0;
    std::size_t groups = 0;
    LetteredItems<Entry> list;
    list.fill(
        payload,
        [&made](const core::Value& entry) {
            ++made;
            return std::make_shared<Entry>(Entry{entry["id"].stringValue()});
        },
        [&groups](std::size_t, const ItemList<Entry>&) { ++groups; });
    EXPECT_EQ(made, 3000);
    EXPECT_EQ(groups, 2000u);
    EXPECT_EQ(list.groupLetters(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(list.items("A")->size(), 3000u);
}

} // namespace
} // namespace lirvo::testing
