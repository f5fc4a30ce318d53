#pragma once

namespace lirvo {

// The wait-and-try-again rule for an SQLite call that answers busy or locked.
// A limit of 0 retries until the database is free; a limit T gives up once more
// than T retries were made, that is after T + 2 attempts in all.
class SqlBusyRetry final {
public:
    static constexpr long kPauseMicroseconds = 20;

    explicit SqlBusyRetry(int limit)
        : m_limit(limit) {}

    static bool isBusy(int resultCode);

    // Called after an attempt that met a busy database: answers false when the
    // limit is spent, otherwise pauses and answers true.
    bool shouldRetry();

private:
    int m_limit{0};
    long m_retries{0}; // retries made so far
};

} // namespace lirvo
