#pragma once

#include "booking/Catalog.h"

namespace booking {

// Reads members of the data's JSON without copying and without throwing: a
// missing member, or one of another kind, reads as an empty list or object.
class JsonRead final {
public:
    static const Json& list(const Json& object, const char* key);
    static const Json& object(const Json& object, const char* key);
};

} // namespace booking
