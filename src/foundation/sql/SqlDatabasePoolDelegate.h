#pragma once

namespace lirvo {

class SqlDatabase;
class SqlDatabasePool;

// Told about each database before a pool hands it out.
class SqlDatabasePoolDelegate {
public:
    virtual ~SqlDatabasePoolDelegate() = default;
    // False refuses the database: the pool closes it and hands out nothing.
    virtual bool databasePoolShouldAddDatabaseToPool(SqlDatabasePool& pool, SqlDatabase& database) = 0;
};

} // namespace lirvo
