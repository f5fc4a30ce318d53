#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// One contact of the phone's address book, as the booking form's contact
// picker lists it: the display name, the last e-mail and the last phone
// number (reformatted without "-", " ", "(" and ")"), each missing when the
// person has none. `rowSelected` flips each time the contact is picked.
struct MyAddressBook {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> tel;
    int recordID{0};
    int sectionNumber{0};
    bool rowSelected{false};

    // What the picker hands to its delegate: "name", "tel", "email" (null
    // when missing) and "recordID".
    core::Value dictionary() const;
};

} // namespace lirvo
