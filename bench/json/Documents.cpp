/*
 * Looks up test documents by number in one table and builds each full-size text on first request,
 * keeping it for later calls.
 */
#include "Documents.h"

#include "HotelListDocument.h"
#include "MixedDocument.h"
#include "NumberDocument.h"

#include <array>

namespace documents {

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024; // bytes

struct Kind {
    const char* name;
    std::string (*make)(std::size_t);
    std::size_t bytes;
};

// A document's number is its row here, so 1 is "mixed"; a kCount larger than the rows would leave
// null makers at the end.
constexpr std::array<Kind, kCount> kKinds{{
    {"hotels", hotelListDocument, 1 * kMegabyte},
    {"mixed", mixedDocument, 5 * kMegabyte},
    {"numbers", numberDocument, 5 * kMegabyte},
}};

} // namespace

const char* name(int document) {
    return kKinds[static_cast<std::size_t>(document)].name;
}

const std::string& text(int document) {
    static std::array<std::string, kCount> made;
    std::string& text = made[static_cast<std::size_t>(document)];
    // Empty means not made yet; once filled, the slot is left alone, so references handed out
    // earlier stay valid.
    if (text.empty())
        text = make(document, kKinds[static_cast<std::size_t>(document)].bytes);
    return text;
}

std::string make(int document, std::size_t bytes) {
    return kKinds[static_cast<std::size_t>(document)].make(bytes);
}

} // namespace documents
