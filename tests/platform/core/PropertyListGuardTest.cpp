#include "core/PropertyListGuard.h"
#include "core/KeyedUnarchiver.h"
#include "core/PropertyList.h"
#include "support/SharedPropertyLists.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

using core::Bytes;
using core::PropertyList;
using core::PropertyListGuard;
using core::Value;

namespace {

bool passes(const Bytes& bytes, std::string* reason) {
    return PropertyListGuard::checkBinary(bytes.data(), bytes.size(), reason);
}

} // namespace

// A list stands for what its objects come to once every reference is copied,
// counted in bytes (strings and data by their length, containers by their
// entries, every object a little): a string shared by many references costs
// each time. 16 levels over 1 KiB took 1.3 s and 157 MB to parse and was
// read. The bound is the larger of a multiple of the list's own size and an
// allowance, so a large list may share more than a small one.
TEST(PropertyListGuard, AListStandsForTheBytesItsReferencesCopy) {
    const std::string large(300 * 1024, 'p');
    struct Case {
        const char* name;
        Bytes bytes;
        bool passes;
    };
    const Case cases[] = {
        {"16 levels over 1 KiB (64 MiB)", support::sharedArrays(16, 1024), false},
        {"17 levels over 16 KiB (2 GiB)", support::sharedArrays(17, 16384), false},
        {"12 levels over 16 KiB under another key (64 MiB)",
         support::sharedArraysUnderKey("com.example.other", 12, 16384), false},
        {"a keyed archive of 16 levels over 1 KiB", support::sharedArraysArchive(16, 1024), false},
        {"13 levels over 1,000 bytes (8 MiB), past the allowance", support::sharedArrays(13, 1000), false},
        {"11 levels over 1,000 bytes (2 MiB), within it", support::sharedArrays(11, 1000), true},
        {"the 8 MiB beside 300 KiB of its own, within 32 times that",
         support::sharedArraysUnderKey("com.example.other", 13, 1000, large), true},
        {"16 levels over nothing (130,000 objects of a few bytes)", support::sharedArrays(16, 0), true},
        {"20 levels over nothing (two million objects)", support::sharedArrays(20, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(passes(c.bytes, &reason), c.passes) << reason;
        if (!c.passes) {
            EXPECT_EQ(reason.rfind("binary property list stands for more than ", 0), 0u) << reason;
        }
    }
    std::string reason;
    passes(support::sharedArrays(16, 1024), &reason);
    EXPECT_EQ(reason, "binary property list stands for more than 4194304 bytes (an object referenced many "
                      "times counts each time)");
}

// What the app writes itself shares equal strings and keys (the library's
// writer keeps one of each): a record of many entries with the same icon and
// the same texts, and defaults of many entries holding one text, read back
// whole.
TEST(PropertyListGuard, ListsTheAppWritesReadBackWhole) {
    const Bytes icon(2048, 0x42);
    Value registrations = Value::dictionary();
    for (int i = 0; i < 1000; ++i)
        registrations.set("com.example.app" + std::to_string(i),
                          Value::dictionary({{"appIcon", Value(icon)},
                                             {"appName", "Example"},
                                             {"firstLaunchTime", "1367370000"},
                                             {"laststLaunchTime", "1367370000"},
                                             {"appID", "fn0123456789abcdef"}}));
    Value defaults = Value::dictionary();
    const std::string shared(1024, 's');
    for (int i = 0; i < 3000; ++i)
        defaults.set("key" + std::to_string(i), Value(shared));
    for (const Value& value : {registrations, defaults}) {
        const Bytes bytes = *PropertyList::serialize(value, PropertyList::Format::Binary);
        std::string reason;
        EXPECT_TRUE(passes(bytes, &reason)) << reason;
        core::Error error;
        EXPECT_EQ(PropertyList::parse(bytes, &error), value) << error.message;
        std::printf("[ figures ] %zu entries in %zu bytes read back\n", value.size(), bytes.size());
    }
}

TEST(PropertyListGuard, TheBoundIsAMultipleOfTheListOrTheAllowance) {
    EXPECT_EQ(PropertyListGuard::maxExpandedBytes(0), PropertyListGuard::kExpandedBytesAllowance);
    EXPECT_EQ(PropertyListGuard::maxExpandedBytes(1000), PropertyListGuard::kExpandedBytesAllowance);
    EXPECT_EQ(PropertyListGuard::maxExpandedBytes(1 << 20),
              PropertyListGuard::kExpandedBytesPerByte * (std::uint64_t(1) << 20));
}

// The readers refuse the shared shapes with the guard's reason, before the
// library copies anything: the list as a list, and inside the client's keyed
// archives (the times are figures, not bounds).
TEST(PropertyListGuard, TheReadersRefuseASharedListWithItsReason) {
    const Bytes list = support::sharedArrays(16, 1024);
    const Bytes archive = support::sharedArraysArchive(16, 1024);
    for (const Bytes* bytes : {&list, &archive}) {
        const auto started = std::chrono::steady_clock::now();
        core::Error error;
        EXPECT_TRUE(PropertyList::parse(*bytes, &error).isNull());
        const double parseSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(error.code, PropertyList::kReadCorruptError);
        EXPECT_NE(error.message.find("stands for more than 4194304 bytes"), std::string::npos)
            << error.message;

        core::Error unarchived;
        EXPECT_TRUE(core::KeyedUnarchiver::unarchiveObjectWithData(*bytes, &unarchived).isNull());
        EXPECT_EQ(unarchived.code, core::KeyedUnarchiver::kReadCorruptError);
        std::printf("[ figures ] %s of %zu bytes refused by the parser in %.6f s\n",
                    bytes == &list ? "list" : "keyed archive", bytes->size(), parseSeconds);
    }
}
