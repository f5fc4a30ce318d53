/*
 * Turns a contact into a dictionary that keeps all four keys: a missing text becomes a null value,
 * while an empty one stays a string.
 */
#include "hotel/MyAddressBook.h"

namespace lirvo {

namespace {

core::Value textOrNull(const std::optional<std::string>& text) {
    return text ? core::Value(*text) : core::Value();
}

} // namespace

core::Value MyAddressBook::dictionary() const {
    return core::Value::dictionary({{"name", textOrNull(name)},
                                    {"tel", textOrNull(tel)},
                                    {"email", textOrNull(email)},
                                    {"recordID", core::Value(recordID)}});
}

} // namespace lirvo
