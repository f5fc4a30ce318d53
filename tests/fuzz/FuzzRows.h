#pragma once

// Rows of any values for the fuzz targets that read a database file: the
// input cut into values, each a kind byte, a length byte, then that many
// bytes, bound as text that need not be UTF-8, a blob, a number or NULL.

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fuzzing {

struct RowValues {
    const std::uint8_t* data;
    std::size_t size;

    bool more() const { return size >= 2; }
    // Binds the next value to the statement's column.
    void bind(sqlite3_stmt* statement, int column) {
        const std::uint8_t kind = data[0] % 5;
        std::size_t length = std::min<std::size_t>(data[1], size - 2);
        const void* bytes = data + 2;
        data += 2 + length;
        size -= 2 + length;
        switch (kind) {
        case 0:
            sqlite3_bind_text(statement, column, static_cast<const char*>(bytes), static_cast<int>(length),
                              SQLITE_TRANSIENT);
            break;
        case 1:
            sqlite3_bind_blob(statement, column, bytes, static_cast<int>(length), SQLITE_TRANSIENT);
            break;
        case 2:
            sqlite3_bind_int64(statement, column, static_cast<sqlite3_int64>(length) - 128);
            break;
        case 3:
            sqlite3_bind_double(statement, column, static_cast<double>(length) / 7.0);
            break;
        default:
            sqlite3_bind_null(statement, column);
            break;
        }
    }
};

} // namespace fuzzing
