/*
 * Decides whether property-list bytes may go on to the parser, without building a value from them.
 * For a binary list the trailer is checked first, since later reads rely on its sizes and offsets.
 * A depth-first walk from the root then describes the objects it reaches and adds up, from the
 * leaves upwards, their depth and the objects and bytes they stand for; the root's totals are
 * compared with the limits last. For XML, one pass over the text follows how deep elements are
 * open and whether markup is finished. The first failure ends a check and gives its reason.
 */
#include "core/PropertyListGuard.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace core {

namespace {

// Binary layout: "bplist00", the objects, the offset table, a 32-byte trailer.
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kTrailerBytes = 32;

// What an object stands for once parsed, beside its contents: the least a
// parsed object costs (the library's node and the value made of it cost more).
constexpr std::uint64_t kBytesPerObject = 16;
// What an entry of an array, a set or a dictionary stands for (a pointer).
constexpr std::uint64_t kBytesPerEntry = 8;
// A UTF-16 string becomes UTF-8 text: up to three bytes a unit.
constexpr std::uint64_t kBytesPerUtf16Unit = 3;

// Values of a marker byte's high four bits; describe reads the low four differently for each kind.
enum ObjectType : std::uint8_t {
    kTypeSimple = 0x0, // null, booleans, fill
    kTypeInteger = 0x1,
    kTypeReal = 0x2,
    kTypeDate = 0x3,
    kTypeData = 0x4,
    kTypeAsciiString = 0x5,
    kTypeUtf16String = 0x6,
    kTypeUid = 0x8,
    kTypeArray = 0xA,
    kTypeSet = 0xC,
    kTypeDictionary = 0xD,
};

// Size is at most 8, the width of the result. Odd widths such as 3 work and p needs no alignment.
// The bytes 01 02 give 0x0102, that is 258.
std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Gives false whatever happens, so that a failing check can end with "return reject(...)". A null
// reason drops the text.
bool reject(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return false;
}

// One check of one binary list: run reads the trailer into the members, visit fills the per-object
// vectors, and run judges the root's totals. offsetOf and childAt test no bounds themselves; they
// rely on what run and describe have established before.
class BinaryScan final {
public:
    BinaryScan(const std::uint8_t* bytes, std::size_t length)
        : m_bytes(bytes)
        , m_length(length) {}

    bool run(std::string* reason) {
        // At least 8 + 1 + 32 = 41 bytes. The length is tested first, so that neither the
        // comparison nor the trailer pointer reaches outside the buffer.
        if (m_length < kHeaderBytes + 1 + kTrailerBytes ||
            std::memcmp(m_bytes, "bplist00", kHeaderBytes) != 0)
            return reject(reason, "binary property list is too short or has no header");
        const std::uint8_t* trailer = m_bytes + m_length - kTrailerBytes;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        std::uint64_t top = readBigEndian(trailer + 16, 8);
        m_tableOffset = readBigEndian(trailer + 24, 8);
        std::uint64_t tableEnd = m_length - kTrailerBytes;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return reject(reason, "binary property list has bad offset or reference sizes");
        // The count is bounded by the input's length before the vectors below are sized by it. A
        // root below the count makes it a valid index into each of them.
        if (m_objectCount == 0 || m_objectCount > m_length || top >= m_objectCount)
            return reject(reason, "binary property list has a bad object count or root");
        // Dividing the space instead of multiplying the count keeps a huge count from wrapping
        // round. With 100 bytes between table and trailer and 3-byte offsets, up to 33 entries
        // fit.
        if (m_tableOffset < kHeaderBytes + 1 || m_tableOffset > tableEnd ||
            m_objectCount > (tableEnd - m_tableOffset) / m_offsetSize)
            return reject(reason, "binary property list has its offset table out of place");

        m_state.assign(m_objectCount, State::Unseen);
        m_depth.assign(m_objectCount, 0);
        m_expanded.assign(m_objectCount, 0);
        m_expandedBytes.assign(m_objectCount, 0);
        m_keyVerdict.assign(m_objectCount, Verdict::Unknown);
        if (!visit(top, reason))
            return false;
        const std::uint64_t maxBytes = PropertyListGuard::maxExpandedBytes(m_length);
        // Up to 128 KiB of input the fixed allowance of 4 MiB decides; beyond that the factor of
        // 32 does, so a list of 1 MiB may stand for 32 MiB.
        if (m_expandedBytes[top] > maxBytes)
            return reject(reason, "binary property list stands for more than " + std::to_string(maxBytes) +
                                      " bytes (an object referenced many times counts each time)");
        if (m_expanded[top] > m_objectCount + PropertyListGuard::kMaxSharedExpansion)
            return reject(reason, "binary property list refers to shared objects too many times");
        return true;
    }

private:
    // Open means on the walk's stack, so an ancestor of the current object. Done means its depth
    // and totals are final and can be added to another parent without a second walk.
    enum class State : std::uint8_t { Unseen, Open, Done };
    enum class Verdict : std::uint8_t { Unknown, Good, Bad };

    struct Object {
        std::uint8_t type{0};
        std::uint64_t childCount{0};     // references held (keys and values for a dictionary)
        std::uint64_t childrenOffset{0}; // where the references start
        std::uint64_t bytes{0};          // what it stands for by itself, its children aside
    };

    // Keeps the description with the position, so that coming back to a parent after a child needs
    // no second describe.
    struct Frame {
        std::uint64_t index{0};
        Object object;
        std::uint64_t next{0}; // next child reference to follow
    };

    std::uint64_t offsetOf(std::uint64_t index) const {
        return readBigEndian(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
    }

    std::uint64_t childAt(const Object& object, std::uint64_t i) const {
        return readBigEndian(m_bytes + object.childrenOffset + i * m_refSize, m_refSize);
    }

    // Reads the object's marker and size and checks that it fits before the offset table.
    bool describe(std::uint64_t index, Object* object, std::string* reason) const {
        std::uint64_t at = offsetOf(index);
        if (at < kHeaderBytes || at >= m_tableOffset)
            return reject(reason, "binary property list has an object outside its object area");
        // The high four bits are the kind, the low four its count or size: 0xA3 is an array of
        // three references.
        std::uint8_t marker = m_bytes[at];
        object->type = marker >> 4;
        std::uint64_t info = marker & 0x0F;
        std::uint64_t position = at + 1;
        // The object starts before the table, so this cannot wrap; it is 0 when the marker is the
        // last byte of the area.
        std::uint64_t room = m_tableOffset - position;

        // Low bits of 15 say that the count follows as an integer of 1, 2, 4 or 8 bytes. In 5F 10
        // 14, an ASCII string, 0x10 announces one byte and 0x14 gives 20 characters; position and
        // room then move by 2, to where the text starts.
        auto readCount = [&](std::uint64_t* count) {
            if (info != 0x0F) {
                *count = info;
                return true;
            }
            if (room < 1 || (m_bytes[position] >> 4) != kTypeInteger || (m_bytes[position] & 0x0F) > 3)
                return false;
            std::size_t size = std::size_t(1) << (m_bytes[position] & 0x0F);
            if (room < 1 + size)
                return false;
            *count = readBigEndian(m_bytes + position + 1, size);
            position += 1 + size;
            room -= 1 + size;
            return true;
        };
        // Compares by division because count * unit could wrap: 2^63 units of 2 bytes would come
        // out as 0 and seem to fit.
        auto fits = [&](std::uint64_t count, std::uint64_t unit) { return count <= room / unit; };

        bool ok = true;
        std::uint64_t count = 0;
        std::uint64_t contents = 0; // bytes, once the object is read
        switch (object->type) {
        case kTypeSimple:
            break;
        case kTypeInteger:
        case kTypeReal:
            // The low bits are an exponent here: 3 means 8 bytes, and 4, the largest accepted,
            // means 16.
            ok = info <= 4 && fits(std::uint64_t(1) << info, 1);
            contents = ok ? std::uint64_t(1) << info : 0;
            break;
        case kTypeDate:
            ok = fits(8, 1);
            contents = 8;
            break;
        case kTypeData:
        case kTypeAsciiString:
            ok = readCount(&count) && fits(count, 1);
            contents = count;
            break;
        case kTypeUtf16String:
            ok = readCount(&count) && fits(count, 2);
            contents = ok ? count * kBytesPerUtf16Unit : 0;
            break;
        case kTypeUid:
            ok = fits(info + 1, 1);
            contents = info + 1;
            break;
        case kTypeArray:
        case kTypeSet:
            ok = readCount(&count) && fits(count, m_refSize);
            object->childCount = count;
            contents = ok ? count * kBytesPerEntry : 0;
            break;
        case kTypeDictionary:
            // An entry takes two references, with all keys stored before all values. With 13 bytes
            // of room and 2-byte references, 13 / 2 / 2 = 3 entries fit.
            ok = readCount(&count) && count <= room / m_refSize / 2;
            // May wrap for a count that does not fit, but such an object is rejected below before
            // visit uses the number.
            object->childCount = count * 2;
            contents = ok ? count * kBytesPerEntry : 0;
            break;
        default:
            break; // unknown kinds are the parser's to refuse
        }
        // An ASCII string of 20 characters comes to 16 + 20 = 36 bytes, an array of three to 16 +
        // 24 = 40. What the children stand for is added by visit.
        object->bytes = kBytesPerObject + contents;
        if (!ok)
            return reject(reason, "binary property list has an object that runs past its object area");
        object->childrenOffset = position;
        return true;
    }

    // A key must be a string without NUL: the library keeps keys as C strings
    // and stops the process on one whose length disagrees.
    bool isUsableKey(std::uint64_t index) {
        // Without the remembered verdict, a long key shared by many dictionaries would be read
        // again for each use, and the time would no longer be linear in the input.
        if (m_keyVerdict[index] != Verdict::Unknown)
            return m_keyVerdict[index] == Verdict::Good;
        Object object;
        std::string ignored;
        // Success here also proves that the count and all the characters lie inside the object
        // area, so the reads below need no bounds checks. The reason is dropped because visit
        // gives its own.
        bool good = describe(index, &object, &ignored) &&
                    (object.type == kTypeAsciiString || object.type == kTypeUtf16String);
        if (good) {
            std::uint64_t at = offsetOf(index);
            std::uint64_t info = m_bytes[at] & 0x0F;
            std::uint64_t count = info;
            std::uint64_t position = at + 1;
            if (info == 0x0F) {
                std::size_t size = std::size_t(1) << (m_bytes[position] & 0x0F);
                count = readBigEndian(m_bytes + position + 1, size);
                position += 1 + size;
            }
            std::size_t unit = object.type == kTypeUtf16String ? 2 : 1;
            // Compares whole units: the UTF-16 unit 00 41 contains a zero byte but is not NUL.
            for (std::uint64_t i = 0; good && i < count; ++i)
                good = readBigEndian(m_bytes + position + i * unit, unit) != 0;
        }
        m_keyVerdict[index] = good ? Verdict::Good : Verdict::Bad;
        return good;
    }

    // Depth-first walk with an explicit stack; every object is described once
    // and its depth and expanded size remembered, so shared objects cost nothing more.
    bool visit(std::uint64_t root, std::string* reason) {
        std::vector<Frame> stack;
        // Starts an object: describes it, gives it its own size as first total and puts it on the
        // stack. Both the root and each child met for the first time come through here.
        auto open = [&](std::uint64_t index) {
            Frame frame;
            frame.index = index;
            if (!describe(index, &frame.object, reason))
                return false;
            if (stack.size() >= PropertyListGuard::kMaxNestingDepth)
                return reject(reason, "property list is nested too deeply");
            m_state[index] = State::Open;
            m_expanded[index] = 1;
            m_expandedBytes[index] = frame.object.bytes;
            stack.push_back(frame);
            return true;
        };
        if (!open(root))
            return false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            // Also true at once for an object without children, such as a string, which is closed
            // on the turn after it was opened.
            if (frame.next == frame.object.childCount) {
                m_state[frame.index] = State::Done;
                // Copied because pop_back ends the life of the frame that the reference names.
                std::uint64_t done = frame.index;
                stack.pop_back();
                if (!stack.empty()) {
                    Frame& parent = stack.back();
                    m_depth[parent.index] = std::max<std::uint32_t>(m_depth[parent.index], m_depth[done] + 1);
                    // Totals flow upwards only when a child is finished. With arrays that each
                    // hold the next one twice, the innermost empty one counts 1, its parent 1 + 1
                    // + 1 = 3 and the next 7.
                    m_expanded[parent.index] = saturatingAdd(m_expanded[parent.index], m_expanded[done]);
                    m_expandedBytes[parent.index] =
                        saturatingAdd(m_expandedBytes[parent.index], m_expandedBytes[done]);
                }
                continue;
            }
            std::uint64_t child = childAt(frame.object, frame.next);
            // Keys fill the first half of the references: with three entries, 0 to 2 are keys and
            // 3 to 5 values.
            bool isKey = frame.object.type == kTypeDictionary && frame.next < frame.object.childCount / 2;
            // Must come before open, whose push_back can move the stack's storage and leave this
            // reference dangling.
            ++frame.next;
            // Has to precede the key and state checks, which use the number as an index.
            if (child >= m_objectCount)
                return reject(reason, "binary property list refers to a missing object");
            if (isKey && !isUsableKey(child))
                return reject(reason,
                              "binary property list has a dictionary key that is not a string or holds NUL");
            if (m_state[child] == State::Open)
                return reject(reason, "binary property list contains itself");
            if (m_state[child] == State::Done) {
                // A finished child is not walked again, so its remembered depth stands in for the
                // levels below it. With 502 frames open and a child 10 levels deep, 10 + 1 + 502 =
                // 513 is refused, just as a fresh walk would refuse it.
                if (m_depth[child] + 1 + stack.size() > PropertyListGuard::kMaxNestingDepth)
                    return reject(reason, "property list is nested too deeply");
                m_depth[frame.index] = std::max<std::uint32_t>(m_depth[frame.index], m_depth[child] + 1);
                m_expanded[frame.index] = saturatingAdd(m_expanded[frame.index], m_expanded[child]);
                // An array holding one string of 1024 ASCII characters twice comes to 32 + 1040 +
                // 1040 = 2112 bytes: the first 1040 are added when the string closes, the second
                // here.
                m_expandedBytes[frame.index] =
                    saturatingAdd(m_expandedBytes[frame.index], m_expandedBytes[child]);
                continue;
            }
            if (!open(child))
                return false;
        }
        return true;
    }

    // Stays at the maximum instead of wrapping. Doubling over a few hundred levels passes 2^64,
    // and a wrapped total could land below the limits in run.
    static std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
        return a > UINT64_MAX - b ? UINT64_MAX : a + b;
    }

    const std::uint8_t* m_bytes{nullptr}; // borrowed; the caller's buffer outlives the scan
    std::size_t m_length{0};
    std::size_t m_offsetSize{0};
    std::size_t m_refSize{0};
    std::uint64_t m_objectCount{0};
    std::uint64_t m_tableOffset{0};
    std::vector<State> m_state;
    std::vector<std::uint32_t> m_depth;         // containers below each object
    std::vector<std::uint64_t> m_expanded;      // objects each one stands for once references are copied
    std::vector<std::uint64_t> m_expandedBytes; // and the bytes (PropertyListGuard::maxExpandedBytes)
    std::vector<Verdict> m_keyVerdict;          // keys are checked once however often they are used
};

} // namespace

bool PropertyListGuard::checkBinary(const std::uint8_t* bytes, std::size_t length, std::string* reason) {
    return BinaryScan(bytes, length).run(reason);
}

// Tracks depth and unfinished markup only; tag names are not compared, and text without a tag
// gives true.
bool PropertyListGuard::checkXml(const std::uint8_t* bytes, std::size_t length, std::string* reason) {
    std::string_view text(reinterpret_cast<const char*>(bytes), length);
    // Every element counts, so a list of N nested containers is N + 2 deep
    // (the plist element and the innermost value).
    constexpr std::size_t kMaxElementDepth = kMaxNestingDepth + 2;
    std::size_t depth = 0;
    std::size_t i = 0;
    // Callers move i past the opening mark first, so its characters cannot serve as part of the
    // end: "<!-->" does not close itself.
    auto skipPast = [&](std::string_view terminator) {
        std::size_t end = text.find(terminator, i);
        if (end == std::string_view::npos)
            return false;
        i = end + terminator.size();
        return true;
    };
    // A tag ends at the first '>' outside quotes; a declaration may also hold
    // an internal subset in brackets.
    auto skipTag = [&](bool* selfClosing) {
        char quote = 0;
        int brackets = 0;
        // In <!DOCTYPE plist [<!ENTITY a "b">]> the first '>' lies inside the brackets and is
        // passed over; the second ends the tag.
        for (std::size_t j = i + 1; j < text.size(); ++j) {
            char c = text[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']' && brackets > 0) {
                --brackets;
            } else if (c == '>' && brackets == 0) {
                if (selfClosing)
                    *selfClosing = text[j - 1] == '/';
                i = j + 1;
                return true;
            }
        }
        return false;
    };

    while (i < text.size()) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos)
            break;
        i = lt;
        std::string_view rest = text.substr(i);
        bool ok = true;
        // Comments and CDATA must be recognised before the general "<!" case: an apostrophe in a
        // comment would otherwise open a quote and hide the markup after it.
        if (rest.starts_with("<!--")) {
            i += 4;
            ok = skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i += 9;
            ok = skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            i += 2;
            ok = skipPast("?>");
        } else if (rest.starts_with("<!") || rest.starts_with("</")) {
            bool isClose = rest[1] == '/';
            ok = skipTag(nullptr);
            // A closing tag with nothing open leaves the count at 0; the unsigned number would
            // otherwise wrap and the next opening tag would be miscounted.
            if (isClose && depth > 0)
                --depth;
        } else {
            bool selfClosing = false;
            ok = skipTag(&selfClosing);
            // A self-closing element is not counted, since nothing can be nested in it. For
            // <plist><array><string> the depth reaches 3, one array plus 2.
            if (ok && !selfClosing && ++depth > kMaxElementDepth)
                return reject(reason, "property list is nested too deeply");
        }
        if (!ok)
            return reject(reason, "XML property list ends inside a tag, comment or section");
    }
    return true;
}

} // namespace core
