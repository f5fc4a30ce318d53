/*
 * Assembles binary property lists from objects that are encoded one at a time and referred to by
 * their index in the writer. addTree() makes the chain of shared arrays, which the public
 * functions use as the root, as a dictionary value or as an archived object. A container whose
 * children are not yet known is reserved first and filled in later, and bytes() then lays out
 * header, objects, offset table and trailer. Whatever is added or reserved first becomes the root,
 * so that order matters.
 */
#include "support/SharedPropertyLists.h"

#include <cstdint>
#include <vector>

namespace support {

namespace {

// Writes a binary list object by object: references are two bytes wide,
// offsets four; the root is the first object added.
class ListWriter final {
public:
    // The index doubles as the two-byte reference, so a list can hold at most 65536 objects before
    // indexes wrap.
    std::uint16_t add(core::Bytes object) {
        m_objects.push_back(std::move(object));
        return static_cast<std::uint16_t>(m_objects.size() - 1);
    }
    // Space for an object whose references are known only later.
    std::uint16_t reserve() { return add({}); }
    void set(std::uint16_t index, core::Bytes object) { m_objects[index] = std::move(object); }

    // 0x50 marks an ASCII string counted in bytes, so text has to be plain ASCII.
    static core::Bytes string(const std::string& text) {
        core::Bytes out = marker(0x50, text.size());
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
    static core::Bytes container(std::uint8_t kind, const std::vector<std::uint16_t>& refs) {
        // A dictionary's refs are all its keys followed by all its values, and its count is in
        // pairs: four refs make two entries and the marker 0xD2.
        core::Bytes out = marker(kind, kind == 0xD0 ? refs.size() / 2 : refs.size());
        for (std::uint16_t ref : refs) {
            out.push_back(static_cast<std::uint8_t>(ref >> 8));
            out.push_back(static_cast<std::uint8_t>(ref));
        }
        return out;
    }

    core::Bytes bytes() const {
        core::Bytes out = core::bytesFromString("bplist00");
        std::vector<std::uint32_t> offsets;
        for (const core::Bytes& object : m_objects) {
            // Offsets count from the start of the output, header included, so the first object
            // lies at 8.
            offsets.push_back(static_cast<std::uint32_t>(out.size()));
            out.insert(out.end(), object.begin(), object.end());
        }
        const std::uint64_t table = out.size();
        for (std::uint32_t offset : offsets)
            put(&out, offset, 4);
        // The trailer must be exactly 32 bytes, as readers find it from the end: 6 zeros, 2 sizes
        // and three numbers of 8 bytes.
        out.insert(out.end(), 6, 0);
        out.push_back(4); // offset size
        out.push_back(2); // reference size
        put(&out, m_objects.size(), 8);
        put(&out, 0, 8); // the root
        put(&out, table, 8);
        return out;
    }

private:
    static void put(core::Bytes* out, std::uint64_t value, int size) {
        // Highest byte first: 0x0102 in 4 bytes starts at shift 24 and comes out as 00 00 01 02.
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            out->push_back(static_cast<std::uint8_t>(value >> shift));
    }
    // A kind's marker with its count, the count following as a number past 14.
    static core::Bytes marker(std::uint8_t kind, std::size_t count) {
        if (count < 15)
            return {static_cast<std::uint8_t>(kind | count)};
        // A low half of 0x0F says that the count follows as an integer object, and 0x13 is an
        // integer of 2^3 = 8 bytes. A string of 1024 letters thus begins 5F 13 00 00 00 00 00 00
        // 04 00.
        core::Bytes out{static_cast<std::uint8_t>(kind | 0x0F), 0x13};
        put(&out, count, 8);
        return out;
    }

    std::vector<core::Bytes> m_objects;
};

// Adds the tree's arrays and its string; the top array's index.
std::uint16_t addTree(ListWriter& writer, int levels, std::size_t leafBytes) {
    std::vector<std::uint16_t> arrays;
    // Reserving the arrays before adding the leaf gives the top array the lowest index, which
    // makes it the root in sharedArrays().
    for (int level = 0; level < levels; ++level)
        arrays.push_back(writer.reserve());
    const std::uint16_t leaf = writer.add(ListWriter::string(std::string(leafBytes, 'a')));
    for (int level = 0; level < levels; ++level) {
        // With 3 levels, array 0 holds array 1 twice, array 1 holds array 2 twice and array 2
        // holds the leaf twice: 8 paths to one stored string.
        const std::uint16_t next = level + 1 < levels ? arrays[level + 1] : leaf;
        writer.set(arrays[level], ListWriter::container(0xA0, {next, next}));
    }
    // Without levels the tree is the bare string.
    return levels > 0 ? arrays.front() : leaf;
}

} // namespace

// For 16 levels over 1 KiB the parts are: header 8, arrays 16 x 5 = 80, string 10 + 1024, offsets
// 17 x 4 = 68 and trailer 32, which add up to 1222 bytes.
core::Bytes sharedArrays(int levels, std::size_t leafBytes) {
    ListWriter writer;
    addTree(writer, levels, leafBytes);
    return writer.bytes();
}

core::Bytes sharedArraysUnderKey(const std::string& key, int levels, std::size_t leafBytes,
                                 const std::string& plain) {
    ListWriter writer;
    const std::uint16_t root = writer.reserve();
    const std::uint16_t name = writer.add(ListWriter::string("name"));
    const std::uint16_t plainText = writer.add(ListWriter::string(plain));
    const std::uint16_t hostile = writer.add(ListWriter::string(key));
    const std::uint16_t tree = addTree(writer, levels, leafBytes);
    // Keys first, then values in the same order: "name" goes with plainText, key with tree.
    writer.set(root, ListWriter::container(0xD0, {name, hostile, plainText, tree}));
    return writer.bytes();
}

core::Bytes sharedArraysArchive(int levels, std::size_t leafBytes) {
    ListWriter writer;
    const std::uint16_t root = writer.reserve();
    const std::uint16_t archiverKey = writer.add(ListWriter::string("$archiver"));
    const std::uint16_t versionKey = writer.add(ListWriter::string("$version"));
    const std::uint16_t topKey = writer.add(ListWriter::string("$top"));
    const std::uint16_t objectsKey = writer.add(ListWriter::string("$objects"));
    const std::uint16_t archiver = writer.add(ListWriter::string("NSKeyedArchiver"));
    const std::uint16_t version = writer.add({0x12, 0x00, 0x01, 0x86, 0xA0}); // 100000
    const std::uint16_t rootKey = writer.add(ListWriter::string("root"));
    // A one-byte UID of value 1. It points at the second entry of "$objects", which is the tree;
    // entry 0 is "$null".
    const std::uint16_t uid = writer.add({0x80, 0x01});
    const std::uint16_t top = writer.add(ListWriter::container(0xD0, {rootKey, uid}));
    const std::uint16_t null = writer.add(ListWriter::string("$null"));
    const std::uint16_t objects = writer.reserve();
    const std::uint16_t tree = addTree(writer, levels, leafBytes);
    writer.set(objects, ListWriter::container(0xA0, {null, tree}));
    writer.set(root, ListWriter::container(0xD0, {archiverKey, versionKey, topKey, objectsKey, archiver,
                                                  version, top, objects}));
    return writer.bytes();
}

} // namespace support
