/*
 * Checks the arrays and dictionaries that HXJSONDecoder builds: the dictionary's slot table,
 * growth and removal, the exceptions raised on misuse, copying, and sharing between threads. Tests
 * decode a JSON text into an HXJCValue and then look at the collection inside it, down to its
 * slots, capacity and mutation count. Many keep a plain reference to that collection, so the
 * HXJCValue has to live as long as the reference. Slot positions are predicted from the decoder's
 * stringHash modulo the capacity, which ties these tests to the probing scheme.
 */
#include "HXJCTestSupport.h"
#include "connect/HXJCArray.h"
#include "connect/HXJCDictionary.h"
#include "connect/HXJCDictionaryEnumerator.h"
#include "connect/HXJSONDecoder.h"
#include "core/Exception.h"
#include "support/HeapPeak.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

using hxjctest::show;
using lirvo::HXJCArray;
using lirvo::HXJCDictionary;
using lirvo::HXJCValue;
using lirvo::HXJSONDecoder;

namespace {

// A failed decode is recorded with EXPECT, since ASSERT cannot be used in a function that returns
// a value. The nil value is still returned, and the caller goes on with it.
HXJCValue decodeForCollections(const std::string& text, bool mutableResult = false) {
    HXJSONDecoder decoder;
    core::Error error;
    HXJCValue value = mutableResult ? decoder.mutableObjectWithUTF8String(text.data(), text.size(), &error)
                                    : decoder.objectWithUTF8String(text.data(), text.size(), &error);
    EXPECT_FALSE(value.isNil()) << error.message << " in " << text;
    return value;
}

// The keys are numbered from k0 and each maps to its own number: objectOf(2) gives
// {"k0":0,"k1":1}, and objectOf(0) gives {}.
std::string objectOf(std::size_t count) {
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Keys whose hashes all fall into the same home slot of a table of this size.
std::vector<std::string> collidingKeys(std::uint32_t capacity, std::size_t count, std::uint32_t home) {
    std::vector<std::string> keys;
    // Candidates key0, key1 and so on are tried until enough of them land on the wanted slot. The
    // home slot must be below the capacity, or the loop would not end.
    for (int i = 0; keys.size() < count; ++i) {
        std::string key = "key" + std::to_string(i);
        if (HXJSONDecoder::stringHash(key) % capacity == home)
            keys.push_back(key);
    }
    return keys;
}

// The call must throw a core::Exception with exactly this name and reason. Returning normally is
// recorded as a failure, and an exception of another type passes through to the test framework.
template <class Call> void expectRaise(Call call, const char* name, const std::string& reason) {
    try {
        call();
        ADD_FAILURE() << "no exception: " << reason;
    } catch (const core::Exception& raised) {
        EXPECT_EQ(raised.name(), name);
        EXPECT_EQ(raised.reason(), reason);
    }
}

} // namespace

TEST(HXJCCollectionsTest, TablesAreSizedFromTheSizeTable) {
    // The pairs fit a rule of count times 1.33, rounded down, and then the next table size that is
    // at least that large. Six keys want 7.98, so 7 slots do; seven want 9.31, so 9, and get 13.
    // Three keys want 3.99 and so fill a table of 3 completely.
    const std::map<std::size_t, std::uint32_t> slots = {
        {0, 0}, {1, 3}, {3, 3}, {4, 7}, {6, 7}, {7, 13}, {10, 13}, {11, 23}, {18, 23}, {19, 41}, {31, 41}};
    for (const auto& [count, capacity] : slots) {
        SCOPED_TRACE(count);
        HXJCValue dictionary = decodeForCollections(objectOf(count));
        EXPECT_EQ(dictionary.dictionary()->count(), count);
        EXPECT_EQ(dictionary.dictionary()->capacity(), capacity);
        EXPECT_EQ(HXJCDictionary::capacityForCount(count), capacity);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(dictionary.dictionary()->objectForKey("k" + std::to_string(i)),
                      HXJCValue::signedInteger(static_cast<std::int64_t>(i)));
    }
    EXPECT_EQ(HXJCDictionary::capacityForCount(355569362), 472907251u); // 472,907,251 wanted
    try {
        // One key more wants 472,907,252 slots, one above the largest size, so the request must
        // raise instead of returning a table that is too small.
        HXJCDictionary::capacityForCount(355569363);
        ADD_FAILURE() << "a table past the last size";
    } catch (const core::Exception& raised) {
        EXPECT_EQ(raised.name(), "NSMallocException");
    }
}

TEST(HXJCCollectionsTest, EveryKeySitsOnItsProbePathFromHashModCapacity) {
    // Tables of many sizes: the first key goes into its home slot, the hash
    // mod the capacity, and every other one is reached from its home slot
    // through occupied slots only.
    for (std::size_t count : {1, 2, 5, 10, 17, 30, 53, 95, 188, 474, 1295, 3400, 8991, 23481, 38107}) {
        HXJCValue decoded = decodeForCollections(objectOf(count));
        const HXJCDictionary& dictionary = *decoded.dictionary();
        const std::uint32_t capacity = dictionary.capacity();
        SCOPED_TRACE(std::to_string(count) + " keys, " + std::to_string(capacity) + " slots");
        ASSERT_EQ(dictionary.count(), count);
        // The first key meets an empty table, so nothing can push it from its home slot.
        EXPECT_EQ(dictionary.keyInSlot(HXJSONDecoder::stringHash("k0") % capacity).asString(), "k0");
        std::size_t misplaced = 0;
        for (std::uint32_t slot = 0; slot < capacity; ++slot) {
            const HXJCValue key = dictionary.keyInSlot(slot);
            if (key.isNil())
                continue;
            // Walks from the key's home slot to the slot where it was found and counts the empty
            // slots on the way. A lookup ends at an empty slot, so a single one would make the key
            // unreachable. Steps of one modulo the capacity pass through all slots, so the walk
            // reaches its goal.
            for (std::uint32_t at = HXJSONDecoder::stringHash(key.asString()) % capacity; at != slot;
                 at = (at + 1) % capacity)
                misplaced += dictionary.keyInSlot(at).isNil() ? 1 : 0;
        }
        EXPECT_EQ(misplaced, 0u);
    }
}

TEST(HXJCCollectionsTest, AFullTableAnswersAMissingKeyAfterProbingEverySlot) {
    HXJCValue full = decodeForCollections(objectOf(3));
    // Three keys in three slots leave no empty slot to end a probe, so the lookups below have to
    // stop after one round of the table.
    ASSERT_EQ(full.dictionary()->capacity(), 3u);
    EXPECT_TRUE(full.dictionary()->objectForKey("missing").isNil());
    // A key that is not a string is a plain miss as well, not an error.
    EXPECT_TRUE(full.dictionary()->objectForKey(HXJCValue::signedInteger(1)).isNil());

    // Growing keeps every key reachable.
    HXJCValue growing = decodeForCollections(objectOf(3), true);
    // Four keys want 5.32 slots, so the table goes from 3 to 7. Home slots depend on the capacity,
    // so the old keys must be placed anew and not just copied across.
    growing.dictionary()->setObject(HXJCValue::string("v"), HXJCValue::string("k3"));
    EXPECT_EQ(growing.dictionary()->capacity(), 7u);
    EXPECT_EQ(growing.dictionary()->count(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(growing.dictionary()->objectForKey("k" + std::to_string(i)), HXJCValue::signedInteger(i));

    // An empty one has no slots; the first key makes 3.
    HXJCValue empty = decodeForCollections("{}", true);
    EXPECT_EQ(empty.dictionary()->capacity(), 0u);
    // With a capacity of 0 there is no slot to take the hash modulo of, so the lookup has to
    // answer before it computes one.
    EXPECT_TRUE(empty.dictionary()->objectForKey("a").isNil());
    empty.dictionary()->setObject(HXJCValue::boolean(true), HXJCValue::string("a"));
    EXPECT_EQ(empty.dictionary()->capacity(), 3u);
    EXPECT_EQ(show(empty), "{\"a\":true}");
}

TEST(HXJCCollectionsTest, RemovingFromACollidedRunKeepsTheRestReachable) {
    // Four keys with one home slot in a table of 7: they sit in a run.
    const std::vector<std::string> keys = collidingKeys(7, 4, 5);
    std::string text = "{";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += (i ? ",\"" : "\"") + keys[i] + "\":" + std::to_string(i);
    text += "}";
    HXJCValue value = decodeForCollections(text, true);
    auto& dictionary = *value.dictionary();
    // The keys were chosen for a modulus of 7. With any other capacity they would not share a home
    // slot and the positions below would not hold.
    ASSERT_EQ(dictionary.capacity(), 7u);
    // Linear probing from the home slot, wrapping round: 5, 6, 0, 1.
    EXPECT_EQ(dictionary.keyInSlot(5).asString(), keys[0]);
    EXPECT_EQ(dictionary.keyInSlot(6).asString(), keys[1]);
    EXPECT_EQ(dictionary.keyInSlot(0).asString(), keys[2]);
    EXPECT_EQ(dictionary.keyInSlot(1).asString(), keys[3]);
    // The hash of a string value must equal the decoder's hash of the same text, since keys placed
    // by decoding are later looked up through the dictionary.
    EXPECT_EQ(lirvo::HXJCDictionary::keyHash(HXJCValue::string(keys[0])), HXJSONDecoder::stringHash(keys[0]));

    const std::uint32_t before = dictionary.mutations();
    // This empties slot 6 in the middle of the run. Left empty, it would end the probe for keys[2]
    // and keys[3], which start at 5 and lie beyond it.
    dictionary.removeObjectForKey(HXJCValue::string(keys[1]));
    // Moving the other keys of the run does not count: one removal is one mutation.
    EXPECT_EQ(dictionary.mutations(), before + 1);
    EXPECT_EQ(dictionary.count(), 3u);
    EXPECT_TRUE(dictionary.objectForKey(keys[1]).isNil());
    for (std::size_t i : {0u, 2u, 3u})
        EXPECT_EQ(dictionary.objectForKey(keys[i]), HXJCValue::signedInteger(static_cast<std::int64_t>(i)))
            << i;
    EXPECT_EQ(dictionary.keyInSlot(6).asString(), keys[2]) << "the run moved up";
    // The run 5, 6, 0, 1 has shrunk to 5, 6, 0: keys[2] moved from 0 to 6 and keys[3] from 1 to 0,
    // which leaves slot 1 free.
    EXPECT_TRUE(dictionary.keyInSlot(1).isNil());

    // Removing a missing key changes nothing.
    dictionary.removeObjectForKey(HXJCValue::string("nowhere"));
    EXPECT_EQ(dictionary.mutations(), before + 1);

    // Replacing keeps the count and stores the new key object.
    HXJCValue newKey = HXJCValue::string(keys[0]);
    dictionary.setObject(HXJCValue::string("new"), newKey);
    EXPECT_EQ(dictionary.count(), 3u);
    EXPECT_EQ(dictionary.objectForKey(keys[0]), HXJCValue::string("new"));
    std::vector<HXJCValue> stored;
    // Either output may be null when it is not wanted; here only the keys are collected.
    dictionary.getObjects(nullptr, &stored);
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                            [&](const HXJCValue& k) { return k.isSameObject(newKey); }));

    // The enumerator gives the keys in slot order.
    auto enumerator = dictionary.keyEnumerator();
    std::vector<HXJCValue> enumerated = enumerator->allObjects();
    ASSERT_EQ(enumerated.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_TRUE(enumerated[i].isSameObject(stored[i]));
    // allObjects has taken all the keys that were left, so the enumerator is at its end.
    EXPECT_TRUE(enumerator->nextObject().isNil());
}

TEST(HXJCCollectionsTest, AMutableDictionaryKeepsEveryPairThroughSetsRemovalsAndGrowth) {
    // Decoded with 5 pairs (7 slots), then grown past several table sizes
    // and thinned again; a plain map says what it must hold at every step.
    HXJCValue value = decodeForCollections(objectOf(5), true);
    auto& dictionary = *value.dictionary();
    std::map<std::string, std::int64_t> expected;
    for (std::int64_t i = 0; i < 5; ++i)
        expected["k" + std::to_string(i)] = i;
    // Compares the whole dictionary with the map in both directions: each expected key is looked
    // up, and each occupied slot must belong to an expected pair.
    auto check = [&](int step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(dictionary.count(), expected.size());
        // At least, not exactly: after removals the table may still have the size it reached with
        // more keys in it.
        EXPECT_GE(dictionary.capacity(), HXJCDictionary::capacityForCount(expected.size()));
        for (const auto& [key, number] : expected)
            EXPECT_EQ(dictionary.objectForKey(key), HXJCValue::signedInteger(number)) << key;
        std::vector<HXJCValue> keys;
        std::vector<HXJCValue> objects;
        dictionary.getObjects(&objects, &keys);
        // An ASSERT in this lambda leaves the lambda and not the test, so the steps after a
        // failure still run.
        ASSERT_EQ(keys.size(), expected.size());
        std::uint32_t occupied = 0;
        for (std::uint32_t slot = 0; slot < dictionary.capacity(); ++slot) {
            const HXJCValue key = dictionary.keyInSlot(slot);
            if (key.isNil())
                continue;
            // The n-th occupied slot must hold the n-th key from getObjects, and the object at the
            // same index must be that key's value.
            EXPECT_TRUE(key.isSameObject(keys[occupied])) << "slot order at " << slot;
            EXPECT_EQ(objects[occupied], HXJCValue::signedInteger(expected.at(std::string(key.asString()))));
            ++occupied;
        }
        EXPECT_EQ(occupied, expected.size());
    };
    int step = 0;
    for (std::int64_t i = 5; i < 60; ++i) { // sets, some replacing
        // Multiples of 7 are turned into small numbers: 14 sets k2 and 56 sets k8, which replace
        // earlier values. The exception is 49, which adds k7, because 7 itself went to k1. The
        // loop ends with 53 keys.
        const std::string key = "k" + std::to_string(i % 7 == 0 ? i / 7 : i);
        dictionary.setObject(HXJCValue::signedInteger(i), HXJCValue::string(key));
        expected[key] = i;
        check(step++);
    }
    for (std::int64_t i = 0; i < 60; i += 3) { // removals, some of missing keys
        // The keys k21 and k42 were never set, since their numbers are multiples of 7, so 18 of
        // these 20 removals take a pair away and 35 keys stay.
        const std::string key = "k" + std::to_string(i);
        dictionary.removeObjectForKey(HXJCValue::string(key));
        expected.erase(key);
        check(step++);
    }
    for (std::int64_t i = 100; i < 130; ++i) { // and sets again
        const std::string key = "k" + std::to_string(i);
        dictionary.setObject(HXJCValue::signedInteger(i), HXJCValue::string(key));
        expected[key] = i;
        check(step++);
    }
}

TEST(HXJCCollectionsTest, MisuseRaisesWithTheClassAndSelector) {
    HXJCValue array = decodeForCollections("[1,2]");
    HXJCValue dictionary = decodeForCollections("{\"a\":1}");
    const char* immutable = "NSInternalInconsistencyException";
    expectRaise([&] { array.array()->insertObject(HXJCValue::null(), 0); }, immutable,
                "*** -[HXJCArray insertObject:atIndex:]: mutating method sent to immutable object");
    expectRaise([&] { array.array()->removeObjectAtIndex(0); }, immutable,
                "*** -[HXJCArray removeObjectAtIndex:]: mutating method sent to immutable object");
    expectRaise(
        [&] { array.array()->replaceObjectAtIndex(0, HXJCValue::null()); }, immutable,
        "*** -[HXJCArray replaceObjectAtIndex:withObject:]: mutating method sent to immutable object");
    expectRaise([&] { dictionary.dictionary()->setObject(HXJCValue::null(), HXJCValue::string("b")); },
                immutable,
                "*** -[HXJCDictionary setObject:forKey:]: mutating method sent to immutable object");
    expectRaise([&] { dictionary.dictionary()->removeObjectForKey(HXJCValue::string("a")); }, immutable,
                "*** -[HXJCDictionary removeObjectForKey:]: mutating method sent to immutable object");
    // The last valid index of two elements is 1, so the count itself is already out of bounds for
    // reading.
    expectRaise([&] { array.array()->objectAtIndex(2); }, "NSRangeException",
                "*** -[HXJCArray objectAtIndex:]: index (2) beyond bounds (2)");
    HXJCValue buffer[2];
    expectRaise(
        [&] {
            // A null buffer is refused because the range asks for an element; the reason gives the
            // requested length.
            array.array()->getObjects(nullptr, {0, 1});
        },
        "NSRangeException",
        "*** -[HXJCArray getObjects:range:]: pointer to objects array is NULL but range length is 1");
    expectRaise(
        [&] {
            // Location 1 plus length 2 ends at 3, and it is this end that the reason names, not
            // the first bad index.
            array.array()->getObjects(buffer, {1, 2});
        },
        "NSRangeException", "*** -[HXJCArray getObjects:range:]: index (3) beyond bounds (2)");
    // A range that ends exactly at the count is accepted and fills both places of the buffer.
    array.array()->getObjects(buffer, {0, 2});
    EXPECT_EQ(buffer[1], HXJCValue::signedInteger(2));

    HXJCValue mutableArray = decodeForCollections("[1,2]", true);
    // A default HXJCValue is nil, the absence of an object, and is refused. HXJCValue::null() is
    // the JSON null, an ordinary member that may be stored.
    expectRaise([&] { mutableArray.array()->insertObject(HXJCValue(), 0); }, "NSInvalidArgumentException",
                "*** -[HXJCArray insertObject:atIndex:]: attempt to insert nil");
    // Inserting at the count is allowed, so the bound in the reason is count plus one: with two
    // elements, 3 is the first index refused.
    expectRaise([&] { mutableArray.array()->insertObject(HXJCValue::null(), 3); }, "NSRangeException",
                "*** -[HXJCArray insertObject:atIndex:]: index (3) beyond bounds (3)");
    expectRaise([&] { mutableArray.array()->replaceObjectAtIndex(0, HXJCValue()); },
                "NSInvalidArgumentException",
                "*** -[HXJCArray replaceObjectAtIndex:withObject:]: attempt to insert nil");
    HXJCValue mutableDictionary = decodeForCollections("{}", true);
    expectRaise([&] { mutableDictionary.dictionary()->setObject(HXJCValue::null(), HXJCValue()); },
                "NSInvalidArgumentException",
                "*** -[HXJCDictionary setObject:forKey:]: attempt to insert nil key");
    // A nil value is reported together with the key it was meant for, unlike the nil key above,
    // which has nothing to name.
    expectRaise([&] { mutableDictionary.dictionary()->setObject(HXJCValue(), HXJCValue::string("k")); },
                "NSInvalidArgumentException",
                "*** -[HXJCDictionary setObject:forKey:]: attempt to insert nil value (key: k)");
    expectRaise([&] { mutableDictionary.dictionary()->removeObjectForKey(HXJCValue()); },
                "NSInvalidArgumentException",
                "*** -[HXJCDictionary removeObjectForKey:]: attempt to remove nil key");
}

TEST(HXJCCollectionsTest, MutableArraysGrowAndCountTheirChanges) {
    HXJCValue value = decodeForCollections("[]", true);
    HXJCArray& array = *value.array();
    EXPECT_EQ(array.count(), 0u);
    EXPECT_EQ(array.capacity(), 0u);
    // A mutable array starts its mutation count at 1, while the immutable one at the end of this
    // test stays at 0.
    EXPECT_EQ(array.mutations(), 1u);
    array.insertObject(HXJCValue::string("b"), 0);
    // The first insertion reserves 16 places at once, not just the one it needs.
    EXPECT_EQ(array.capacity(), 16u);
    array.insertObject(HXJCValue::string("a"), 0);
    array.insertObject(HXJCValue::string("c"), array.count()); // at count: appends
    EXPECT_EQ(show(value), "[\"a\",\"b\",\"c\"]");
    array.replaceObjectAtIndex(1, HXJCValue::real(0.5));
    // After the replacement the array is a, 0.5, c; removing index 0 shifts the other two down by
    // one.
    array.removeObjectAtIndex(0);
    EXPECT_EQ(show(value), "[d0.5,\"c\"]");
    // The starting 1, three insertions, one replacement and one removal make 6.
    EXPECT_EQ(array.mutations(), 6u);

    HXJCValue decoded = decodeForCollections("[1,2,3]");
    EXPECT_EQ(decoded.array()->capacity(), 3u) << "sized exactly to the decoded count";
    EXPECT_EQ(decoded.array()->mutations(), 0u);
}

TEST(HXJCCollectionsTest, CopiesFollowThePlatformsRules) {
    HXJCValue immutableArray = decodeForCollections("[1,{\"a\":null}]");
    HXJCValue copy = immutableArray.array()->copy();
    EXPECT_TRUE(copy.isSameObject(immutableArray)) << "an immutable copy is the object itself";
    // A mutable copy is a core::Value, independent of the decoder's own classes, and the
    // conversion reaches into nested collections.
    core::Value mutableCopy = immutableArray.array()->mutableCopy();
    core::Value member = core::Value::dictionary();
    // The JSON null becomes an empty core::Value under its key. The entry must exist, or a null
    // member could not be told from a missing one.
    member.setEntry("a", core::Value());
    EXPECT_EQ(mutableCopy, core::Value::array({1, member}));
    EXPECT_TRUE(mutableCopy.at(1).contains("a")) << "the null object stays a member";

    HXJCValue mutableArray = decodeForCollections("[1]", true);
    HXJCValue copied = mutableArray.array()->copy();
    // Unlike an immutable array, a mutable one cannot hand out itself as its copy, since later
    // changes would show in it; the copy is a platform value.
    EXPECT_EQ(copied.kind(), HXJCValue::Kind::Value);
    EXPECT_EQ(copied.platformValue(), core::Value::array({1}));

    HXJCValue immutableDictionary = decodeForCollections("{\"k\":[true]}");
    EXPECT_TRUE(immutableDictionary.dictionary()->copy().isSameObject(immutableDictionary));
    HXJCValue mutableDictionary = decodeForCollections("{\"k\":[true]}", true);
    EXPECT_EQ(mutableDictionary.dictionary()->copy().platformValue(),
              core::Value::dictionary({{"k", core::Value::array({true})}}));
    EXPECT_EQ(immutableDictionary.dictionary()->mutableCopy(), mutableDictionary.toValue());

    // Unsigned numbers past the signed range convert with their exact text.
    EXPECT_EQ(decodeForCollections("[18446744073709551615]").toValue().at(0).asString(),
              "18446744073709551615");
}

TEST(HXJCCollectionsTest, AnImmutableTreeReadOnSeveralThreadsAtOnceStaysWhole) {
    // Every thread copies and drops the same strings and collections many
    // times; the counts they share must come out where they began.
    HXJSONDecoder decoder;
    // The text "shared" occurs three times and the key "name" twice, so the threads meet on the
    // same shared strings as well as on the same collections.
    const std::string text = "{\"name\":\"shared\",\"list\":[\"shared\",{\"name\":\"shared\"}],\"n\":1}";
    HXJCValue tree = decoder.objectWithUTF8String(text.data(), text.size());
    ASSERT_FALSE(tree.isNil());
    // This handle outlives the first tree, so the identity check after the second parse compares
    // with an object that is still alive.
    const HXJCValue name = tree.dictionary()->objectForKey("name");
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&tree] {
            // Every round takes and drops handles to the list, the inner dictionary, the string
            // and the three keys. A count that is not updated atomically would drift and free
            // something too early.
            for (int i = 0; i < 20000; ++i) {
                HXJCValue list = tree.dictionary()->objectForKey("list");
                HXJCValue inner = list.array()->objectAtIndex(1);
                HXJCValue again = inner.dictionary()->objectForKey("name");
                std::vector<HXJCValue> keys;
                tree.dictionary()->getObjects(nullptr, &keys);
                if (again.asString() != "shared" || keys.size() != 3)
                    ADD_FAILURE() << "changed while read";
            }
        });
    // The threads hold a reference to the variable tree, so all of them must have ended before it
    // is assigned below.
    for (std::thread& reader : readers)
        reader.join();
    // Dropping all but the last holder frees nothing early: the string is
    // still the cache's own, and a later parse still hands it out.
    tree = HXJCValue();
    HXJCValue reread = decoder.objectWithUTF8String(text.data(), text.size());
    EXPECT_TRUE(reread.dictionary()->objectForKey("name").isSameObject(name));
    EXPECT_EQ(name.asString(), "shared");
}

TEST(HXJCCollectionsTest, CollectionsKeptFromADroppedTreeStayWholeAndHoldLittle) {
    // Thousands of hotels: the decoded collections fill many storage blocks.
    std::string text = "{\"hotels\":[";
    // Each hotel has four keys, with an array of strings and an array holding one dictionary, so
    // that small collections of both kinds are spread over the storage.
    for (int i = 0; i < 4000; ++i)
        text += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) + ",\"name\":\"hotel " +
                std::to_string(i) +
                "\",\"tags\":[\"near\",\"quiet\"],\"rooms\":[{\"room\":" + std::to_string(i) +
                ",\"price\":" + std::to_string(100 + i) + ".5}]}";
    text += "]}";
    for (const bool mutableResult : {false, true}) {
        SCOPED_TRACE(mutableResult ? "mutable" : "immutable");
        // Heap use before decoding. The comparisons below measure growth from here, which leaves
        // out the text built above.
        const std::int64_t before = support::HeapPeak::current();
        std::vector<HXJCValue> kept;
        std::vector<std::string> shown;
        {
            // The decoder and the tree live in this inner block, so once it ends only the pieces
            // in kept hold on to decoded storage.
            HXJSONDecoder decoder;
            HXJCValue tree = mutableResult ? decoder.mutableObjectWithUTF8String(text.data(), text.size())
                                           : decoder.objectWithUTF8String(text.data(), text.size());
            ASSERT_FALSE(tree.isNil());
            if (support::HeapPeak::available()) {
                // The limit is 2 MiB. It proves that the tree is large enough for the smaller
                // limit after the block to mean something.
                EXPECT_GT(support::HeapPeak::current() - before, 2 << 20) << "the whole tree";
            }
            // The tree itself owns this array, so the reference stays valid after the temporary
            // handle is gone, for as long as the tree lives.
            const HXJCArray& hotels = *tree.dictionary()->objectForKey("hotels").array();
            // From the first block, the middle and the last.
            for (const std::uint64_t at : {0ull, 1999ull, 3999ull}) {
                const HXJCValue hotel = hotels.objectAtIndex(at);
                // Rooms go in before their hotel, so kept[0] is the room list of hotel 0 and
                // kept[1] is hotel 0 itself. The mutable part below relies on this order.
                kept.push_back(hotel.dictionary()->objectForKey("rooms"));
                kept.push_back(hotel);
            }
            for (const HXJCValue& piece : kept)
                shown.push_back(show(piece));
        }
        // The rest of the tree is gone; what was kept reads as before.
        if (support::HeapPeak::available()) {
            // At most 1 MiB may be left for the six kept pieces and their texts, less than half of
            // what the whole tree was shown to take.
            EXPECT_LT(support::HeapPeak::current() - before, 1 << 20)
                << "a kept piece holds its block, not the tree";
        }
        for (std::size_t k = 0; k < kept.size(); ++k)
            EXPECT_EQ(show(kept[k]), shown[k]);
        if (mutableResult) {
            // A kept mutable collection still grows and changes.
            HXJCDictionary& hotel = *kept[1].dictionary();
            for (int i = 0; i < 40; ++i)
                hotel.setObject(HXJCValue::signedInteger(i), HXJCValue::string("extra" + std::to_string(i)));
            kept[0].array()->insertObject(HXJCValue::null(), 0);
            // The four decoded keys and the 40 new ones.
            EXPECT_EQ(hotel.count(), 44u);
            EXPECT_EQ(hotel.objectForKey("extra39"), HXJCValue::signedInteger(39));
            EXPECT_EQ(show(kept[0]), "[null,{\"price\":d100.5,\"room\":0}]");
            // Both pieces have changed, so their expected texts are taken again; the readers below
            // would otherwise compare with the old ones.
            shown[0] = show(kept[0]);
            shown[1] = show(kept[1]);
        }
        // Read on several threads at once; the last holder (any thread)
        // frees the blocks.
        std::vector<std::thread> readers;
        // Each thread gets its own copy of the handles, made when the lambda is created and thus
        // before kept is cleared. The texts are shared by reference and are only read while the
        // threads run.
        for (int t = 0; t < 3; ++t)
            readers.emplace_back([kept, &shown] {
                for (int i = 0; i < 200; ++i)
                    for (std::size_t k = 0; k < kept.size(); ++k)
                        if (show(kept[k]) != shown[k])
                            ADD_FAILURE() << "piece " << k << " changed";
            });
        // The main thread gives up its handles while the readers may still be at work, so the last
        // release can fall to one of them.
        kept.clear();
        // The joins must come before the end of the loop body, where shown, which the threads read
        // by reference, is destroyed.
        for (std::thread& reader : readers)
            reader.join();
    }
}
