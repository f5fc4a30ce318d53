#include "core/ValueArena.h"

#include "core/Value.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using core::Value;
using core::ValueArena;

namespace {

const std::string kLongText = "a text long enough to need storage of its own, 酒店";

// {"name": kLongText, "price": "299.00" (decimal), "tags": ["a", "b", 3],
//  "room": {"id": 7, "plan": "早餐"}} made through an arena that is gone when
// this returns.
Value makeDocument() {
    ValueArena arena(256);
    Value tags[] = {arena.string("a"), arena.string("b"), Value(3)};
    ValueArena::Member room[] = {{arena.key("id"), Value(7)}, {arena.key("plan"), arena.string("早餐")}};
    ValueArena::Member top[] = {
        {arena.key("name"), arena.string(kLongText)},
        {arena.key("price"), arena.decimal("299.00")},
        {arena.key("tags"), arena.array(tags, 3)},
        {arena.key("room"), arena.dictionary(room, 2)},
    };
    return arena.dictionary(top, 4);
}

Value expectedDocument() {
    return Value::dictionary({{"name", kLongText},
                              {"price", Value::decimal("299.00")},
                              {"tags", Value::array({"a", "b", 3})},
                              {"room", Value::dictionary({{"id", 7}, {"plan", "早餐"}})}});
}

} // namespace

// A document made through an arena reads as the same tree made value by
// value, by every accessor, and its parts outlive the arena, the tree and
// each other in any order.
TEST(ValueArena, DocumentsReadLikeAnyTreeAndTheirPartsOutliveIt) {
    Value document = makeDocument();
    EXPECT_EQ(document, expectedDocument());
    EXPECT_EQ(document.size(), 4u);
    EXPECT_EQ(document.keys(), (std::vector<std::string>{"name", "price", "tags", "room"}));
    EXPECT_EQ(document.keyAt(2), "tags");
    EXPECT_EQ(document.valueAt(2).at(1).asString(), "b");
    EXPECT_TRUE(document.contains("room"));
    EXPECT_FALSE(document.contains("nam"));
    EXPECT_EQ(document["price"].asStringView(), "299.00");
    EXPECT_EQ(document["price"].description(), "299");
    EXPECT_EQ(document["room"]["plan"].asString(), "早餐");
    EXPECT_TRUE(document["missing"].isNull());
    EXPECT_TRUE(document.valueAt(9).isNull());
    EXPECT_EQ(document.description(), expectedDocument().description());
    EXPECT_EQ(document.mutableCopy(), expectedDocument());

    // asString() keeps one address for every copy, even after the tree goes.
    const std::string* name = &document["name"].asString();
    Value nameAlone = document["name"];
    Value room = document["room"];
    Value tags = document["tags"];
    document = Value();
    EXPECT_EQ(&nameAlone.asString(), name);
    EXPECT_EQ(*name, kLongText);
    EXPECT_EQ(room["plan"].asString(), "早餐");
    tags = Value(); // the last holder of the array, before the dictionary
    EXPECT_EQ(room["id"].asInteger(), 7);
    room = Value();
    EXPECT_EQ(nameAlone.asString(), kLongText);
}

// A number kept as digits reads, compares and writes as the decimal of its
// text; copies of it outlive the tree and the copies they were made from,
// and asString() gives one string for every copy, on any thread.
TEST(ValueArena, NumbersKeptAsDigitsReadAsTheirText) {
    struct Case {
        bool negative;
        std::uint64_t digits;
        unsigned fraction;
        std::string text;
    };
    const Case cases[] = {
        {false, 0, 0, "0"},
        {true, 0, 1, "-0.0"},
        {false, 5, 3, "0.005"},
        {false, 1250, 2, "12.50"},
        {true, 13412345678901234, 14, "-134.12345678901234"},
        {false, 18446744073709551615u, 0, "18446744073709551615"},
        {false, 1, 63, "0." + std::string(62, '0') + "1"},
    };
    for (const Case& c : cases) {
        Value kept;
        Value copyOfCopy;
        const std::string* made = nullptr;
        {
            ValueArena arena(64);
            Value items[] = {arena.string("x"), arena.number(c.negative, c.digits, c.fraction)};
            ValueArena::Member members[] = {{arena.key("n"), arena.number(c.negative, c.digits, c.fraction)}};
            Value document = Value::array({arena.array(items, 2), arena.dictionary(members, 1),
                                           arena.settled(arena.number(c.negative, c.digits, c.fraction))});
            // The packed values themselves, not copies of them.
            for (const Value* packed : {&document.at(0).at(1), &document.at(1)["n"], &document.at(2)}) {
                const Value& number = *packed;
                EXPECT_TRUE(number.isDecimal()) << c.text;
                EXPECT_EQ(number.asString(), c.text);
                EXPECT_EQ(number.asStringView(), c.text);
                std::string appended = "=";
                number.appendText(appended);
                EXPECT_EQ(appended, "=" + c.text);
                EXPECT_EQ(number, Value::decimal(c.text)) << c.text;
                EXPECT_EQ(number.description(), Value::decimal(c.text).description());
                EXPECT_EQ(number.doubleValue(), Value::decimal(c.text).doubleValue());
                EXPECT_EQ(number.integerValue(), Value::decimal(c.text).integerValue());
            }
            made = &document.at(0).at(1).asString();
            kept = document.at(0).at(1);
            EXPECT_EQ(&kept.asString(), made);
            copyOfCopy = Value(kept);
        }
        // The arena and the tree are gone; the copies hold the document.
        EXPECT_EQ(&copyOfCopy.asString(), made);
        kept = Value();
        EXPECT_EQ(copyOfCopy.asString(), c.text);
        EXPECT_EQ(copyOfCopy.mutableCopy(), Value::decimal(c.text));
    }

    // Threads asking at once get the same string.
    ValueArena arena(64);
    Value items[] = {arena.number(false, 314159, 5)};
    Value document = arena.array(items, 1);
    std::vector<const std::string*> texts(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < texts.size(); ++t)
        threads.emplace_back([&texts, t, copy = document.at(0)] { texts[t] = &copy.asString(); });
    for (auto& thread : threads)
        thread.join();
    for (const std::string* text : texts)
        EXPECT_EQ(*text, "3.14159");
    EXPECT_EQ(texts[0], texts[3]);
}

// Containers of a document are shared, changeable containers like any other:
// a change (which makes their vector or table) is seen through every copy,
// and references taken before it stay readable.
TEST(ValueArena, ContainersChangeInPlaceForEveryHolder) {
    Value document = makeDocument();
    Value sameDocument = document;
    Value tags = document["tags"];
    const Value& firstTag = tags.at(0);
    const std::string* firstText = &firstTag.asString();

    tags.append("c");
    tags.setAt(0, "z");
    EXPECT_EQ(document["tags"], Value::array({"z", "b", 3, "c"}));
    EXPECT_TRUE(document["tags"].isSameObject(tags));
    EXPECT_EQ(*firstText, "a"); // taken before the change, still readable

    std::vector<Value>& items = tags.items();
    Value moved = std::move(items[1]);
    EXPECT_EQ(moved.asString(), "b");
    EXPECT_TRUE(tags.at(1).isNull());

    document.set("name", Value());
    document.setEntry("added", Value());
    document.set("price", 300);
    EXPECT_EQ(sameDocument.keys(), (std::vector<std::string>{"price", "tags", "room", "added"}));
    EXPECT_EQ(sameDocument["price"].asInteger(), 300);
    EXPECT_EQ(sameDocument.entries().size(), 4u);

    Value copy = document.mutableCopy();
    copy["room"].items(); // not an array: nothing happens
    Value room = copy["room"];
    room.set("id", 8);
    EXPECT_EQ(document["room"]["id"].asInteger(), 7);
    EXPECT_FALSE(copy["room"].isSameObject(document["room"]));

    document["room"].entries(); // a table made, then nothing changed
    document.clear();
    EXPECT_TRUE(sameDocument.empty());
    EXPECT_EQ(tags.size(), 4u);
}

// A repeated key keeps its first position and its last value, for objects
// packed in the document and for the larger ones it makes as tables.
TEST(ValueArena, RepeatedKeysKeepTheirFirstPlaceAndLastValue) {
    for (std::size_t count : {2u, 5u, 32u, 33u, 100u}) {
        ValueArena arena(1024);
        std::vector<ValueArena::Member> members;
        Value expected = Value::dictionary();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string key = "k" + std::to_string(i % (count / 2 + 1));
            members.push_back({arena.key(key), arena.string("v" + std::to_string(i))});
            expected.setEntry(key, "v" + std::to_string(i));
        }
        Value made = arena.dictionary(members.data(), members.size());
        EXPECT_EQ(made.keys(), expected.keys()) << count;
        EXPECT_EQ(made, expected) << count;
        for (const auto& key : expected.keys())
            EXPECT_EQ(made[key].asString(), expected[key].asString()) << count << " " << key;
    }
}

// Values from elsewhere (of their own storage, or of another document) may
// sit in a document's containers; they are released with it, in any order.
TEST(ValueArena, ValuesFromElsewhereLiveInADocumentsContainers) {
    Value other = makeDocument();
    Value own = Value::dictionary({{"own", Value::array({"x"})}});
    Value kept;
    {
        ValueArena arena(64);
        Value items[] = {own, other["tags"], other["name"], Value(std::string(kLongText)),
                         arena.string("mine")};
        Value list = arena.array(items, 5);
        ValueArena::Member members[] = {{arena.key("list"), list}, {arena.key("other"), other}};
        kept = arena.dictionary(members, 2);
    }
    other = Value();
    own = Value();
    EXPECT_EQ(kept["list"].at(0)["own"].at(0).asString(), "x");
    EXPECT_EQ(kept["list"].at(1).at(0).asString(), "a");
    EXPECT_EQ(kept["list"].at(2).asString(), kLongText);
    EXPECT_EQ(kept["other"]["room"]["plan"].asString(), "早餐");
    Value list = kept["list"];
    kept = Value();
    EXPECT_EQ(list.at(4).asString(), "mine");
}

// A key belongs to the document that stored it: one from another arena, or
// none at all, is stored again, so the dictionary outlives the other arena's
// document.
TEST(ValueArena, KeysFromElsewhereAreStoredAgain) {
    Value made;
    {
        auto other = std::make_unique<ValueArena>(64);
        ValueArena::Key foreign = other->key("from another document");
        Value keepOtherAlive = other->string("x");
        ValueArena arena(64);
        ValueArena::Member members[] = {{foreign, Value(1)}, {ValueArena::Key(), Value(2)}};
        made = arena.dictionary(members, 2);
        other.reset(); // the other document goes with its last value
        keepOtherAlive = Value();
    }
    EXPECT_EQ(made.keys(), (std::vector<std::string>{"from another document", ""}));
    EXPECT_EQ(made[""].asInteger(), 2);
}

// Keys are shared through a set of limited size, found within a few probes;
// past either limit a key simply gets a record of its own. Lookups are right
// either way.
TEST(ValueArena, ManyDistinctKeysAllStayFindable) {
    ValueArena arena(1 << 16);
    std::vector<Value> objects;
    for (int object = 0; object < 300; ++object) {
        std::vector<ValueArena::Member> members;
        for (int i = 0; i < 20; ++i) {
            // Long keys that differ only in the middle, and many of them.
            const std::string key = "attribute_" + std::to_string(object * 20 + i) + "_of_a_rather_long_name";
            members.push_back({arena.key(key), Value(object * 20 + i)});
        }
        objects.push_back(arena.dictionary(members.data(), members.size()));
    }
    Value all = arena.array(objects.data(), objects.size());
    for (int n = 0; n < 6000; n += 7)
        EXPECT_EQ(all.at(static_cast<std::size_t>(
                      n / 20))["attribute_" + std::to_string(n) + "_of_a_rather_long_name"]
                      .asInteger(),
                  n);
}

// A document of many small containers fills chunk after chunk; a container
// from any of them, copied out, packed in another array or changed after the
// tree has gone, still finds its document (the record's place in its chunk
// travels with the values holding it).
TEST(ValueArena, SmallContainersOfEveryChunkOutliveTheTree) {
    constexpr int kPairs = 6000;
    std::vector<Value> arrays;
    std::vector<Value> dictionaries;
    {
        ValueArena arena(0);
        std::vector<Value> pairs;
        for (int i = 0; i < kPairs; ++i) {
            Value pair[] = {arena.number(false, static_cast<std::uint64_t>(i), 1), arena.string("p")};
            ValueArena::Member members[] = {{arena.key("at"), arena.array(pair, 2)}};
            pairs.push_back(arena.dictionary(members, 1));
        }
        Value tree = arena.array(pairs.data(), pairs.size());
        for (int i : {0, 1, kPairs / 2, kPairs - 1}) {
            dictionaries.push_back(tree.at(static_cast<std::size_t>(i)));
            arrays.push_back(tree.at(static_cast<std::size_t>(i))["at"]);
        }
        // One packed again, into another container of the same document.
        Value again[] = {arrays.back()};
        arrays.push_back(arena.array(again, 1).at(0));
    }
    const char* firstTexts[] = {"0.0", "0.1", "300.0", "599.9"};
    for (std::size_t n = 0; n < dictionaries.size(); ++n) {
        Value& pair = arrays[n];
        pair.append(static_cast<int>(n));
        EXPECT_EQ(pair, Value::array({Value::decimal(firstTexts[n]), "p", static_cast<int>(n)}));
        EXPECT_EQ(pair.at(0).asString(), firstTexts[n]);
    }
    EXPECT_TRUE(arrays[4].isSameObject(arrays[3]));
    EXPECT_EQ(arrays[4].size(), 3u);
    for (std::size_t n = 0; n < dictionaries.size(); ++n) {
        dictionaries[n].set("n", static_cast<int>(n));
        EXPECT_EQ(dictionaries[n].keys(), (std::vector<std::string>{"at", "n"}));
        EXPECT_TRUE(dictionaries[n]["at"].isSameObject(arrays[n]));
    }
    dictionaries.clear();
    EXPECT_EQ(arrays[1].at(1).asString(), "p");
    arrays.erase(arrays.begin());
    arrays.clear();
}

// Empty texts and containers are values like any other.
TEST(ValueArena, EmptyTextsAndContainers) {
    ValueArena arena(0);
    Value items[] = {arena.string(""), arena.decimal("0.0"), arena.array(nullptr, 0),
                     arena.dictionary(nullptr, 0), arena.string("")};
    Value list = arena.array(items, 5);
    EXPECT_EQ(list, Value::array({"", Value::decimal("0.0"), Value::array(), Value::dictionary(), ""}));
    EXPECT_EQ(&list.at(0).asString(), &list.at(4).asString()); // one empty text per document
    Value empty = list.at(2);
    empty.append(1);
    EXPECT_EQ(list.at(2).size(), 1u);
}

// A document handed to several threads: copies, first reads of the same
// text and first uses of the same container's vector race safely, and the
// document goes with its last holder on whichever thread that is.
TEST(ValueArena, ThreadsShareADocument) {
    for (int round = 0; round < 20; ++round) {
        Value document = makeDocument();
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        std::vector<const std::string*> names(4);
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t, document] {
                ++ready;
                while (ready.load() < 4) {
                }
                names[static_cast<std::size_t>(t)] = &document["name"].asString();
                const std::vector<Value>& tags = document["tags"].items();
                Value copy;
                for (int i = 0; i < 2000; ++i) {
                    copy = document["room"];
                    if (copy["plan"].asStringView() != "早餐" || tags.size() != 3)
                        std::abort();
                }
            });
        }
        document = Value(); // the threads' copies are the last holders
        for (auto& thread : threads)
            thread.join();
        for (const std::string* name : names)
            EXPECT_EQ(name, names[0]);
    }
}
