#include "storage/ConnectionDatabase.h"

namespace lirvo {

bool ConnectionDatabase::connDatabase(int flags) {
    closeDatabase();
    const std::optional<std::string> path = databataPath();
    if (!path)
        return false;
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path->c_str(), &db, flags, nullptr);
    // SQLite hands out a handle even when opening fails; it must be closed.
    m_smsDatabase.reset(db);
    if (result != SQLITE_OK) {
        closeDatabase();
        return false;
    }
    return true;
}

} // namespace lirvo
