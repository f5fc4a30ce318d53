#pragma once

#include <string>

namespace storagetest {

// Runs SQL (or dot-commands) with the sqlite3 tool on a database file and
// answers what the tool printed, errors included; *status gets its exit code.
std::string sqliteShell(const std::string& databasePath, const std::string& sql, int* status = nullptr);

} // namespace storagetest
