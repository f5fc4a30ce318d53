/*
 * Supplies two registered classes that archiver tests write and read back. SampleRecord writes its
 * fields under string keys, and its factory reads the same keys, so a key changed on one side must
 * change on the other. registerClass ties a class name to its factory and has to run before an
 * archive naming that class is read. Both factories raise the one counter in SampleRecord::made().
 */
#pragma once

// An archivable record for the archiver tests: it writes one field of every
// kind the coder offers, and counts how many were made from archives (so a
// test can tell that a refused archive made nothing).
#include "core/Coding.h"
#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace archivetest {

class SampleRecord : public core::Coding {
public:
    static constexpr const char* kClassName = "SampleRecord";

    int count{0};
    std::int32_t small{0};
    std::int64_t large{0};
    bool flag{false};
    float ratio{0};
    double precise{0};
    core::Value title;
    core::Value info;
    std::shared_ptr<SampleRecord> child;

    // The chain starts with the class itself. "SampleBase" is only a name: no type here bears it
    // and neither registerClass registers it.
    std::vector<std::string> classChain() const override { return {kClassName, "SampleBase"}; }

    void encodeWithCoder(core::KeyedArchiver& coder) const override {
        coder.encodeInt(count, "count");
        coder.encodeInt32(small, "small");
        coder.encodeInt64(large, "large");
        coder.encodeBool(flag, "flag");
        coder.encodeFloat(ratio, "ratio");
        coder.encodeDouble(precise, "precise");
        coder.encodeObject(title, "title");
        coder.encodeObject(info, "info");
        coder.encodeObject(core::ArchiveObject(child), "child");
    }

    // Counts before decoding anything, so a record whose fields turn out unreadable has still been
    // counted.
    static std::shared_ptr<core::Coding> make(core::KeyedUnarchiver& coder) {
        ++made();
        auto record = std::make_shared<SampleRecord>();
        record->count = coder.decodeIntForKey("count");
        record->small = coder.decodeInt32ForKey("small");
        record->large = coder.decodeInt64ForKey("large");
        record->flag = coder.decodeBoolForKey("flag");
        record->ratio = coder.decodeFloatForKey("ratio");
        record->precise = coder.decodeDoubleForKey("precise");
        record->title = coder.decodeValueForKey("title");
        record->info = coder.decodeValueForKey("info");
        // The child is asked for as a SampleRecord, the type encodeWithCoder wrapped in an
        // ArchiveObject.
        record->child = coder.decodeObjectForKey("child").objectAs<SampleRecord>();
        return record;
    }

    static void registerClass() { core::CodingRegistry::registerClass(kClassName, &SampleRecord::make); }

    // One counter for the whole program, also when several test sources include this header.
    // Nothing here sets it back to zero, so a test must reset it or compare with an earlier
    // reading.
    static std::atomic<int>& made() {
        static std::atomic<int> count{0};
        return count;
    }
};

// A registered class that no test accepts unless it says so.
class OtherRecord : public core::Coding {
public:
    static constexpr const char* kClassName = "OtherRecord";
    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver&) const override {}
    static void registerClass() {
        core::CodingRegistry::registerClass(kClassName, [](core::KeyedUnarchiver&) {
            ++SampleRecord::made();
            return std::make_shared<OtherRecord>();
        });
    }
};

} // namespace archivetest
