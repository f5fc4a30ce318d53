#include "core/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::Value;

// Small dictionaries are searched in order and large ones through an index;
// both must behave the same through growth, replacement and removal.
TEST(DictionaryStorage, LookupsHoldAcrossTheIndexThreshold) {
    Value dictionary = Value::dictionary();
    for (int i = 0; i < 80; ++i) {
        dictionary.set("key" + std::to_string(i), i);
        for (int j = 0; j <= i; ++j)
            ASSERT_EQ(dictionary["key" + std::to_string(j)].asInteger(), j) << "after " << i << " keys";
        EXPECT_FALSE(dictionary.contains("key" + std::to_string(i + 1)));
    }
    dictionary.set("key3", 300); // replaced in place
    EXPECT_EQ(dictionary.keys()[3], "key3");
    EXPECT_EQ(dictionary["key3"].asInteger(), 300);

    dictionary.remove("key0");
    dictionary.remove("key20");
    EXPECT_EQ(dictionary.size(), 78u);
    EXPECT_FALSE(dictionary.contains("key0"));
    EXPECT_EQ(dictionary.keys().front(), "key1");
    for (int i = 1; i < 80; ++i) {
        if (i != 20) {
            EXPECT_EQ(dictionary["key" + std::to_string(i)].asInteger(), i == 3 ? 300 : i) << i;
        }
    }
    dictionary.set("key0", 0); // appended at the end after removal
    EXPECT_EQ(dictionary.keys().back(), "key0");
    EXPECT_EQ(dictionary["key0"].asInteger(), 0);

    dictionary.clear();
    EXPECT_TRUE(dictionary.empty());
    EXPECT_FALSE(dictionary.contains("key5"));
    dictionary.set("again", 1);
    EXPECT_EQ(dictionary["again"].asInteger(), 1);
}

TEST(DictionaryStorage, NullEntriesStayOnlyWhenSetAsEntries) {
    Value dictionary = Value::dictionary();
    dictionary.set("gone", Value());
    EXPECT_FALSE(dictionary.contains("gone"));
    dictionary.setEntry("kept", Value());
    EXPECT_TRUE(dictionary.contains("kept"));
    EXPECT_TRUE(dictionary["kept"].isNull());
    EXPECT_EQ(dictionary.size(), 1u);
    EXPECT_EQ(dictionary.mutableCopy(), dictionary);
    EXPECT_TRUE(dictionary.mutableCopy().contains("kept"));
}

// A dictionary made from a list of entries behaves as if they were set one
// by one: a repeated key keeps its first place and its last value, and the
// lookups that follow (through the index past its threshold) find every key.
TEST(DictionaryStorage, MadeFromEntriesAsIfSetOneByOne) {
    using Entry = core::DictionaryStorage::Entry;
    for (int count : {0, 3, 32, 33, 70}) {
        std::vector<Entry> entries;
        Value expected = Value::dictionary();
        for (int i = 0; i < count; ++i) {
            entries.emplace_back("k" + std::to_string(i), i);
            expected.setEntry("k" + std::to_string(i), i);
            if (i % 5 == 4) { // repeat an earlier key with a new value
                std::string again = "k" + std::to_string(i / 2);
                entries.emplace_back(again, -i);
                expected.setEntry(again, -i);
            }
        }
        entries.emplace_back("none", Value()); // a null member stays
        expected.setEntry("none", Value());

        Value made = Value::dictionary(entries);
        ASSERT_EQ(made.keys(), expected.keys()) << count;
        for (const auto& [key, value] : expected.entries()) {
            ASSERT_TRUE(made.contains(key)) << key;
            EXPECT_EQ(made[key], value) << key;
        }
        EXPECT_FALSE(made.contains("k" + std::to_string(count)));
        EXPECT_TRUE(made.contains("none"));
        made.set("k1", 100);
        made.remove("k0");
        made.set("added", 1);
        EXPECT_EQ(made["k1"].asInteger(), 100);
        EXPECT_FALSE(made.contains("k0"));
        EXPECT_EQ(made.keys().back(), "added");
    }
}
