#pragma once

#include "core/Value.h"

#include <cstddef>
#include <string>

namespace lirvo {

// The keyword histories of the search screens: property-list arrays of
// entries ("name", "id", maybe "key"), newest first, at most five. Ids and
// names compare as text.
class KeywordHistory final {
public:
    static constexpr std::size_t kLimit = 5;

    // The file's array, or a new empty one when it does not load.
    static core::Value load(const std::string& file);
    // Creates the file as an empty array when it does not load.
    static void createIfMissing(const std::string& file);

    // A typed keyword: every same-name entry without id goes; the typed one
    // is then put in front unless the last same-name entry met has an id.
    static void addTyped(const std::string& file, const core::Value& entry);
    // A chosen entry: every entry it matches goes (on id when the stored one
    // has an id, else on name), then it is put in front.
    static void addChosen(const std::string& file, const core::Value& entry);
    // A remembered entry moves to the front (its matches go first).
    static void moveToFront(const std::string& file, const core::Value& entry);

private:
    static void insert(core::Value& history, const core::Value& entry);
    static void save(const std::string& file, const core::Value& history);
};

} // namespace lirvo
