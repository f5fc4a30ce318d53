/*
 * These tests pin down the dynamic value type: ordered dictionaries, arrays shared by reference,
 * number reading, printing, equality and storage lifetime. Most build values through the factories
 * and compare what the readers return, often from a table of cases whose failure message names the
 * value. The text helpers are checked beside the type because they print through the same number
 * rules. The last two tests turn to ownership: assignments from inside a container, moves, and
 * copies made on several threads at once.
 */
#include "core/Value.h"
#include "core/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using core::Value;

TEST(Value, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Value d = Value::dictionary();
    d.set("zeta", 1);
    d.set("alpha", 2);
    d.set("mid", 3);
    // Setting an existing key changes the value but not the position: the order stays zeta, alpha,
    // mid, with alpha now 20.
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
    // Reading a container out of a dictionary hands back the same object, so the append below
    // through `handed` also grows `list`, from 0 to 1.
    Value handed = holder["list"];
    handed.append("x");
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(handed.isSameObject(list));

    // The mutable copy must reach the nested list too. `inner` is still the same object as the
    // list within `copy`, so "y" brings that one to 2 items while the original stays at 1.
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
    // Whole doubles lose their point (2.0 prints as "2") and 0.1 prints in its short form. Bytes
    // print as hex in groups of four, so five bytes give an eight-digit group and a two-digit one.
    // Inside containers the entries are indented by four spaces, and a text with a space in it
    // gets quotes while a plain one such as v does not.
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

// What a screen shows for a value the reply may leave out: nothing for a
// missing one (never "(null)", and never a unit standing alone).
TEST(Value, TextOrEmptyShowsNothingForAMissingValue) {
    struct Case {
        Value value;
        std::string text;
        std::string scored;
    };
    // The suffix depends on the value being present, not on its text being non-empty: an empty
    // string still gets its unit, while a null gives nothing at all. Zero is a real value and
    // shows as "0分".
    const Case cases[] = {
        {Value(), "", ""},     {Value("4.5"), "4.5", "4.5分"}, {Value(4.5), "4.5", "4.5分"},
        {Value(""), "", "分"}, {Value(0), "0", "0分"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::textOrEmpty(c.value), c.text) << c.value.typeName();
        EXPECT_EQ(core::textOrEmptyWithSuffix(c.value, "分"), c.scored) << c.value.typeName();
    }
}

TEST(Value, PrefixNumberReaders) {
    struct Case {
        Value value;
        int intValue;
        double doubleValue;
        bool boolValue;
    };
    // Reading stops at the first character that does not fit the type wanted. So "1e3" is 1 as an
    // int, which ends at the e, but 1000 as a double, which takes the exponent. Integers too large
    // for an int stop at 2147483647, and fractions are cut toward zero, so 3.99 gives 3. A text
    // can be true as a bool and still read as 0, as "YES" does.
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
    // Numbers compare across their kinds, but a text never equals a number here, even when it
    // spells the same digits.
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value::array({1, "a"}), Value::array({1, "a"}));
    // Insertion order matters for `keys()` but not for equality.
    EXPECT_EQ(Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value::dictionary({{"a", 1}}), Value::dictionary({{"a", 2}}));
}

// A decimal keeps the text it came with (what the JSON writer writes back)
// and otherwise behaves as the number that text stands for.
TEST(Value, DecimalsDescribeReadAndConvertAsTheirNumber) {
    struct Case {
        const char* text;
        const char* description;
        int intValue;
        double doubleValue;
        bool boolValue;
    };
    // The first column is the kept text, the second the normalised number: "299.00" prints as
    // "299" and "1e2" as "100". Negative zero prints without its sign and is false, whereas 0.0012
    // is true although its int value is 0. The last row is beyond 64 bits, so it prints in full
    // but its int value stops at the maximum.
    const Case cases[] = {
        {"299.00", "299", 299, 299.0, true},
        {"1.50", "1.5", 1, 1.5, true},
        {"1e2", "100", 100, 100.0, true},
        {"-0.0", "0", 0, 0.0, false},
        {"1.2E-3", "0.0012", 0, 0.0012, true},
        {"-3.99", "-3.99", -3, -3.99, true},
        {"18446744073709551620", "18446744073709551620", 2147483647, 18446744073709551620.0, true},
    };
    for (const auto& c : cases) {
        Value decimal = Value::decimal(c.text);
        // `asString()` gives the original text back untouched, unlike `description()` and
        // `stringValue()`, which both give the number's own form.
        EXPECT_EQ(decimal.asString(), c.text);
        EXPECT_EQ(decimal.description(), c.description) << c.text;
        EXPECT_EQ(decimal.stringValue(), c.description) << c.text;
        EXPECT_EQ(decimal.intValue(), c.intValue) << c.text;
        EXPECT_EQ(decimal.doubleValue(), c.doubleValue) << c.text;
        EXPECT_EQ(decimal.asDouble(), c.doubleValue) << c.text;
        EXPECT_EQ(decimal.floatValue(), static_cast<float>(c.doubleValue)) << c.text;
        EXPECT_EQ(decimal.boolValue(), c.boolValue) << c.text;
        EXPECT_EQ(decimal.asBool(), c.boolValue) << c.text;
    }
    // Out-of-range decimals stop at the nearest 64-bit limit instead of wrapping, at both ends of
    // the range.
    EXPECT_EQ(Value::decimal("12345678901234567890123").integerValue(), INT64_MAX);
    EXPECT_EQ(Value::decimal("-1e30").asInteger(), INT64_MIN);
    EXPECT_EQ(Value::array({Value::decimal("5.10")}).description(), "(\n    5.1\n)");

    // Text that is no number is still a decimal: it prints as "NaN" and its double is NaN, but the
    // int is 0 and the bool is false, so callers that ask for those get a plain value.
    Value notANumber = Value::decimal("abc");
    EXPECT_EQ(notANumber.description(), "NaN");
    EXPECT_EQ(notANumber.intValue(), 0);
    EXPECT_TRUE(std::isnan(notANumber.doubleValue()));
    EXPECT_FALSE(notANumber.boolValue());
}

TEST(Value, DecimalsEqualNumbersOfTheSameValue) {
    struct Case {
        Value a;
        Value b;
        bool equal;
    };
    // Two decimals of the text "abc" are equal to each other, yet neither equals a NaN double nor
    // 0. Against a double, the decimal is taken as the double its text reads as, which is why
    // "0.1" matches 0.1.
    const Case cases[] = {
        {Value::decimal("1.50"), Value(1.5), true},
        {Value::decimal("0.1"), Value(0.1), true}, // the double the text reads as
        {Value::decimal("1e2"), Value(100), true},
        {Value::decimal("100.000"), Value(100LL), true},
        {Value::decimal("1"), Value(true), true},
        {Value::decimal("-0.0"), Value(0), true},
        {Value::decimal("1.50"), Value::decimal("1.5"), true},
        {Value::decimal("abc"), Value::decimal("abc"), true},
        {Value::decimal("1.5"), Value(1), false},
        {Value::decimal("1.5"), Value(2), false},
        // Integers compare exactly, where a double could not tell them apart.
        {Value::decimal("9223372036854775808"), Value(9223372036854775807LL), false},
        {Value::decimal("9223372036854775807"), Value(9223372036854775807LL), true},
        {Value::decimal("abc"), Value(0), false},
        {Value::decimal("abc"), Value(std::nan("")), false},
        {Value::decimal("1.5"), Value("1.5"), false},
    };
    // Each pair is compared in both directions, since the two operands may be of different kinds
    // and equality has to be symmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.asString() << " vs " << c.b.description();
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.description() << " vs " << c.a.asString();
    }
    EXPECT_EQ(Value::dictionary({{"price", Value::decimal("299.00")}}), Value::dictionary({{"price", 299}}));
}

// Copies share one storage; assignments whose source lives inside what the
// target releases must take the source first.
TEST(Value, CopiesShareStorageAndAssignmentsFromInsideStaySound) {
    Value text("a text long enough to need storage of its own");
    Value copy = text;
    // Comparing addresses, not contents, shows that the copy uses the very same string.
    EXPECT_EQ(&copy.asString(), &text.asString());

    Value nested = Value::array({Value::array({Value::dictionary({{"k", "v"}})})});
    // The source is an element of the array that `nested` is about to let go. If the old storage
    // were released first, the element would be gone before it was copied.
    nested = nested.at(0); // copy from inside
    ASSERT_TRUE(nested.isArray());
    nested = std::move(nested.items()[0]); // move from inside
    ASSERT_TRUE(nested.isDictionary());
    EXPECT_EQ(nested["k"].asString(), "v");

    Value self = Value::dictionary({{"k", 1}});
    Value& alias = self;
    // Through the alias, source and target are one object; both the copy and the move must leave
    // the value as it was.
    self = alias;
    self = std::move(alias);
    EXPECT_EQ(self["k"].asInteger(), 1);
    Value number = 5;
    Value& numberAlias = number;
    number = std::move(numberAlias);
    EXPECT_EQ(number.asInteger(), 5);

    Value moved = std::move(copy);
    EXPECT_TRUE(copy.isNull()); // a moved-from value is null
    EXPECT_EQ(moved.asString(), text.asString());
}

TEST(Value, CopiesOnManyThreadsKeepSharedStorageAlive) {
    Value shared = Value::dictionary({{"list", Value::array({"x", 1, 2.5})}});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The capture copies `shared` into each thread's function, so four threads copy and
        // release the same dictionary and list 20000 times each. A count that is not kept
        // atomically could free the storage while another thread still reads it. A wrong size
        // aborts the whole run.
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                Value copy = shared;
                Value list = copy["list"];
                if (list.size() != 3)
                    std::abort();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared["list"].at(0).asString(), "x");
}
