/*
 * Hands the SQL to the sqlite3 tool as a temporary script file on standard input, so quotes inside
 * the SQL never pass through the shell.
 */
#include "SqliteShell.h"

#include "core/FileSystem.h"
#include "support/TempDir.h"

namespace storagetest {

std::string sqliteShell(const std::string& databasePath, const std::string& sql, int* status) {
    support::TempDir dir;
    const std::string script = dir.file("script.sql");
    const std::string text = sql + "\n";
    core::FileSystem::writeAtomically(script, core::Bytes(text.begin(), text.end()));
    return support::runCommand("sqlite3 -batch '" + databasePath + "' < '" + script + "' 2>&1", status);
}

} // namespace storagetest
