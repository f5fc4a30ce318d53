#pragma once

#include <compare>
#include <string>

namespace ui {

// A row of a table: its section and its row within the section.
struct IndexPath {
    int section{0};
    int row{0};

    static IndexPath indexPathForRow(int row, int section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
    // "{section, row}"
    std::string description() const {
        return "{" + std::to_string(section) + ", " + std::to_string(row) + "}";
    }
};

} // namespace ui
