#include "core/Value.h"

#include <gtest/gtest.h>

#include <string>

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
