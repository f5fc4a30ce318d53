#include "core/Value.h"

#include <gtest/gtest.h>

using core::Value;

TEST(Value, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Value d = Value::dictionary();
    d.set("zeta", 1);
    d.set("alpha", 2);
    d.set("mid", 3);
    d.set("alpha", 20);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(d["alpha"].asInteger(), 20);
    d.remove("zeta");
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"alpha", "mid"}));
    EXPECT_EQ(d["mid"].asInteger(), 3);
    d.set("mid", Value()); // a null removes the key
    EXPECT_FALSE(d.contains("mid"));
    EXPECT_TRUE(d["missing"].isNull());
}

TEST(Value, HandedOnContainersAreTheSameObjectUntilMutableCopy) {
    Value list = Value::array();
    Value holder = Value::dictionary({{"list", list}});
    Value handed = holder["list"];
    handed.append("x");
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(handed.isSameObject(list));

    Value copy = holder.mutableCopy();
    Value inner = copy["list"];
    inner.append("y");
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(copy["list"].isSameObject(list));
    EXPECT_EQ(copy["list"].size(), 2u);
}

TEST(Value, DescriptionsAsThePlatformPrintsThem) {
    struct Case {
        Value value;
        std::string text;
    };
    const Case cases[] = {
        {Value(), "(null)"},
        {Value(true), "1"},
        {Value(false), "0"},
        {Value(42), "42"},
        {Value(-7LL), "-7"},
        {Value(3.5), "3.5"},
        {Value(0.1), "0.1"},
        {Value(2.0), "2"},
        {Value::decimal("12345678901234567890123"), "12345678901234567890123"},
        {Value("上海"), "上海"},
        {Value(core::Bytes{0x68, 0x65, 0x6c, 0x6c, 0x6f}), "<68656c6c 6f>"},
        {Value(core::Date(0)), "1970-01-01 00:00:00 +0000"},
        {Value::array({1, "a b"}), "(\n    1,\n    \"a b\"\n)"},
        {Value::dictionary({{"k", "v"}}), "{\n    k = v;\n}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.description(), c.text) << c.value.typeName();
}

TEST(Value, PrefixNumberReaders) {
    struct Case {
        Value value;
        int intValue;
        double doubleValue;
        bool boolValue;
    };
    const Case cases[] = {
        {Value("42abc"), 42, 42, true},
        {Value("  -3.75xyz"), -3, -3.75, true}, // the sign is skipped, then a non-zero digit
        {Value("abc"), 0, 0, false},
        {Value(""), 0, 0, false},
        {Value("YES"), 0, 0, true},
        {Value("true"), 0, 0, true},
        {Value("0"), 0, 0, false},
        {Value("007"), 7, 7, true},
        {Value("1e3"), 1, 1000, true},
        {Value("99999999999"), 2147483647, 99999999999.0, true},
        {Value(3.99), 3, 3.99, true},
        {Value(true), 1, 1, true},
        {Value(), 0, 0, false},
        {Value::decimal("18446744073709551616"), 2147483647, 18446744073709551616.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.intValue(), c.intValue) << c.value.description();
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.doubleValue) << c.value.description();
        EXPECT_EQ(c.value.boolValue(), c.boolValue) << c.value.description();
    }
}

TEST(Value, EqualityComparesNumbersByValueAndContainersDeeply) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value::array({1, "a"}), Value::array({1, "a"}));
    EXPECT_EQ(Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value::dictionary({{"a", 1}}), Value::dictionary({{"a", 2}}));
}
