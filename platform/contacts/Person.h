#pragma once

#include <optional>
#include <string>
#include <vector>

namespace contacts {

// One person of the address book, as the phone stores it: a record id, the
// name parts (each may be missing), and the multi-values for phones and
// e-mails in their stored order. The composite name is what the phone would
// show for the whole name; a person stored without one has none.
struct Person {
    int recordID{0};
    std::optional<std::string> compositeName;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::vector<std::string> phones;
    std::vector<std::string> emails;
};

} // namespace contacts
