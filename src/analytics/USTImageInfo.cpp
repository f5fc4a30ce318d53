/*
 * Describes a Mach-O image as a dictionary, from the bytes of its header. The magic is read first,
 * since it settles both the header's length and the byte order of the later fields. A bounded walk
 * over the load commands then looks for the `__TEXT` address and the UUID, and stops at the first
 * command that does not fit.
 */
#include "analytics/USTImageInfo.h"

#include "analytics/UsageStatsState.h"
#include "core/Hex.h"
#include "device/Uuid.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace lirvo {

namespace {

constexpr std::uint32_t kMagic32 = 0xfeedface;
// What `field` yields for a header in the other byte order: the bytes FE ED FA CE, read as
// little-endian, give 0xcefaedfe.
constexpr std::uint32_t kCigam32 = 0xcefaedfe;
constexpr std::uint32_t kMagic64 = 0xfeedfacf;
constexpr std::uint32_t kCigam64 = 0xcffaedfe;
constexpr std::uint32_t kSegmentCommand = 1;
constexpr std::uint32_t kUuidCommand = 27;
// Two 4-byte fields, command and size, then the 16 bytes of the UUID.
constexpr std::uint32_t kUuidCommandSize = 24;

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
std::uint32_t swap32(std::uint32_t value) {
    return ((value & 0xff) << 24) | ((value & 0xff00) << 8) | ((value >> 8) & 0xff00) | (value >> 24);
}

// A 32-bit field in the reader's own (little-endian) order; 0 past the end.
std::uint32_t field(const core::Bytes& bytes, std::size_t offset, bool swapped) {
    if (offset + 4 > bytes.size())
        return 0;
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                                (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
                                (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
                                (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    return swapped ? swap32(value) : value;
}

std::string lastPathComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// `rfind` from position 0 can match only at the start, so the second folder must be a prefix,
// while the first may stand anywhere in the path.
bool USTImageInfo::qualifies(const std::string& path) {
    return path.find("/Library/Application Support/") != std::string::npos ||
           path.rfind("/var/mobile/Applications/", 0) == 0;
}

// The subtype matters only for type 12: 12 with 9 is armv7, while 7 is i386 whatever the subtype.
std::string USTImageInfo::cpuArch(std::uint32_t type, std::uint32_t subtype) {
    switch (type) {
    case 7:
        return "i386";
    case 0x1000007:
        return "x86_64";
    case 12:
        switch (subtype) {
        case 6:
            return "armv6";
        case 9:
            return "armv7";
        case 11:
            return "armv7s";
        default:
            return "arm-unknown";
        }
    case 18:
        return "powerpc";
    default:
        return "???";
    }
}

std::optional<core::Value> USTImageInfo::read(const core::Bytes& header, std::uint64_t address,
                                              const std::string& path) {
    const std::uint32_t magic = field(header, 0, false);
    std::size_t commands;
    bool swapped;
    if (magic == kMagic32 || magic == kCigam32) {
        commands = 28;
        swapped = magic == kCigam32;
    } else if (magic == kMagic64 || magic == kCigam64) {
        // The 64-bit header ends with one more 4-byte field, so its commands start at 32, not 28.
        commands = 32;
        swapped = magic == kCigam64;
    } else {
        UsageStatsLog("Invalid Mach-O header magic value: " + core::Hex::digits(magic));
        return std::nullopt;
    }
    core::Value info = core::Value::dictionary();
    info.set("image_name", core::Value(lastPathComponent(path)));
    info.set("image_base_address", core::Value("0x" + core::Hex::digits(address, 8)));

    const std::uint32_t count = field(header, 16, swapped);
    std::size_t at = commands;
    std::optional<std::size_t> uuidAt;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 8 > header.size())
            break;
        const std::uint32_t command = field(header, at, swapped);
        const std::uint32_t size = field(header, at + 4, swapped);
        // A size under 8 could not hold its own two fields, and 0 would keep the walk in place.
        if (size < 8 || at + size > header.size())
            break; // the walk never leaves the bytes given
        // 28 bytes reach just past the address field read at offset 24.
        if (command == kSegmentCommand && size >= 28) {
            // A name of the full 16 bytes has no terminator, so a 17th zero byte ends it for
            // `strcmp`.
            char name[17] = {};
            std::memcpy(name, header.data() + at + 8, 16);
            if (std::strcmp(name, "__TEXT") == 0) {
                info.set("slide_address",
                         core::Value("0x" + core::Hex::digits(field(header, at + 24, swapped), 8)));
            }
        } else if (command == kUuidCommand && size == kUuidCommandSize) {
            // Of several UUID commands the last wins; the size test guarantees 16 bytes from here.
            uuidAt = at + 8;
        }
        at += size;
    }
    if (uuidAt) {
        info.set("binary_uuid", core::Value(device::Uuid::stringFromBytes(header.data() + *uuidAt)));
    }
    info.set("cpu_arch", core::Value(cpuArch(field(header, 4, swapped), field(header, 8, swapped))));
    return info;
}

} // namespace lirvo
