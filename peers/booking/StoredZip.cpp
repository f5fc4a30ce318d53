/*
 * Builds a zip archive in memory: each entry's local header, name and raw data go to the output
 * while a second string gathers the matching directory records, appended at the end with the
 * closing record. Times are constant, so equal entries in equal order give equal bytes. Sizes and
 * offsets are written in 32 bits, name lengths and the entry count in 16, and larger values would
 * be cut off.
 */
#include "booking/StoredZip.h"

#include <cstdint>
#include <zlib.h>

namespace booking {

namespace {

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Low half first, since zip numbers are little-endian: 0x04034b50 is written as 50 4b 03 04.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kVersion = 20;
constexpr std::uint32_t kDosDate = (1 << 5) | 1; // 1980-01-01

} // namespace

std::string StoredZip::bytes() const {
    std::string out;
    std::string directory;
    for (const auto& [name, data] : m_entries) {
        auto crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        auto size = static_cast<std::uint32_t>(data.size());
        // Taken before the header is appended, because the directory must point at the header's
        // first byte. After a first entry "a" with 5 bytes of data, the second starts at 30 + 1 +
        // 5 = 36.
        auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, kLocalHeader);
        put16(out, kVersion);
        put16(out, 0); // flags
        put16(out, 0); // stored
        put16(out, 0); // time
        put16(out, kDosDate);
        put32(out, crc);
        // Compressed and uncompressed size, equal for stored data.
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<std::uint32_t>(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        put32(directory, kCentralHeader);
        put16(directory, kVersion);
        put16(directory, kVersion);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, kDosDate);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<std::uint32_t>(name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, kEndOfDirectory);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and in total, equal in a single-disk archive.
    put16(out, static_cast<std::uint32_t>(m_entries.size()));
    put16(out, static_cast<std::uint32_t>(m_entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace booking
