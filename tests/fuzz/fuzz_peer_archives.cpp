// The peers' readers of what a pasteboard holds (`boards` runs both on every
// item): the keyed archive and the plain property list, on any bytes. No
// crash, no runaway time or memory; a refusal carries its reason; what is
// read stands for no more values than the archive reader's bound, however
// its objects share references; and what is read writes and reads again.
#include "apps/KeyedArchive.h"
#include "apps/PropertyListCodec.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzzing::check;

// The values a walk of `value` meets, shared ones once per reference, up to `limit` + 1.
std::uint64_t walked(const core::Value& value, std::uint64_t limit, std::uint64_t seen = 0) {
    ++seen;
    if (seen > limit)
        return seen;
    if (value.isArray()) {
        for (const core::Value& item : value.items()) {
            seen = walked(item, limit, seen);
            if (seen > limit)
                return seen;
        }
    } else if (value.isDictionary()) {
        for (const auto& entry : value.entries()) {
            seen = walked(entry.second, limit, seen);
            if (seen > limit)
                return seen;
        }
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const core::Bytes bytes(data, data + size);

    std::string reason;
    const core::Value archive = apps::KeyedArchive::read(bytes, &reason);
    if (archive.isNull()) {
        check(!reason.empty());
    } else {
        check(archive.isDictionary());
        check(walked(archive, apps::KeyedArchive::kMaxDecodedValues) <=
              apps::KeyedArchive::kMaxDecodedValues);
        std::string writeReason;
        if (std::optional<core::Bytes> again = apps::KeyedArchive::write(archive, &writeReason)) {
            std::string rereadReason;
            check(apps::KeyedArchive::read(*again, &rereadReason).isDictionary());
        } else {
            check(!writeReason.empty());
        }
    }

    std::string plistReason;
    const core::Value plist = apps::PropertyListCodec::read(bytes, &plistReason);
    if (plist.isNull()) {
        check(!plistReason.empty());
        return 0;
    }
    std::string writeReason;
    if (std::optional<core::Bytes> again = apps::PropertyListCodec::writeBinary(plist, &writeReason)) {
        std::string rereadReason;
        check(!apps::PropertyListCodec::read(*again, &rereadReason).isNull());
    } else {
        check(!writeReason.empty());
    }
    return 0;
}
