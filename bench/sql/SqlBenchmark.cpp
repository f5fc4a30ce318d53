// The SQLite wrapper against the plain SQLite C API on the same work: 100,000
// rows inserted in one transaction, then read back. The wrapper should cost at
// most a tenth more than the plain calls.
//
// The wrapper always has SQLite copy bound text (a query's values may go before
// its rows are read), so the plain insert runs both ways: copied, as the
// wrapper does, and reading the caller's buffer, the fastest the C API allows.
// The wrapper's inserts run with its statement cache on (a prepared statement
// reused, as the plain loop does) and off (prepared per row, its default).
// Reads go by column index, as the C API does, and by column name.
// Compare CPU times: the insert's commit waits for the disk.
//
// Before a benchmark counts, what its side wrote or read is checked: an
// insert's table must hold every row, and a read must see every row's values.

#include "foundation/sql/SqlDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRowCount = 100'000;
constexpr const char* kCreate = "create table hotel (id integer, name text, price real)";
constexpr const char* kInsert = "insert into hotel (id, name, price) values (?, ?, ?)";
constexpr const char* kSelect = "select id, name, price from hotel";

struct Row {
    std::int64_t id;
    std::string name;
    double price;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> all = [] {
        std::vector<Row> made;
        made.reserve(kRowCount);
        for (int i = 0; i < kRowCount; ++i)
            made.push_back({i, "Hotel " + std::to_string(i) + " 青禾之舍", 100.0 + i * 0.25});
        return made;
    }();
    return all;
}

// A fresh database file per benchmark, removed afterwards.
class ScratchFile {
public:
    ScratchFile() {
        m_path = (std::filesystem::temp_directory_path() /
                  ("lirvo-bench-sql-" + std::to_string(getpid()) + "-" + std::to_string(s_next++) + ".db"))
                     .string();
        std::filesystem::remove(m_path);
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        std::filesystem::remove(m_path + "-journal", ignored);
    }
    const std::string& path() const { return m_path; }

private:
    static inline int s_next = 0;
    std::string m_path;
};

// What a table or a read of it holds, summed over the rows.
struct Totals {
    std::int64_t rows{0};
    double sum{0};
    std::size_t length{0};
    bool operator==(const Totals&) const = default;
};

// The sum reads use: ids and prices added up, name lengths counted.
const Totals& expectedTotals() {
    static const Totals totals = [] {
        Totals made;
        for (const Row& row : rows()) {
            ++made.rows;
            made.sum += static_cast<double>(row.id);
            made.length += row.name.size();
            made.sum += row.price;
        }
        return made;
    }();
    return totals;
}

// What the table in `path` holds, read through the plain C API.
Totals tableTotals(const std::string& path) {
    Totals totals;
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        ++totals.rows;
        totals.sum += static_cast<double>(sqlite3_column_int64(select, 0));
        totals.length += static_cast<std::size_t>(sqlite3_column_bytes(select, 1));
        totals.sum += sqlite3_column_double(select, 2);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return totals;
}

bool checked(benchmark::State& state, const Totals& got) {
    if (got == expectedTotals())
        return true;
    state.SkipWithError(
        ("the table or read holds " + std::to_string(got.rows) + " rows, not the rows written").c_str());
    return false;
}

// `copied`: SQLite copies the text or reads the caller's buffer.
void insertRaw(sqlite3* db, bool copied) {
    sqlite3_exec(db, "begin exclusive transaction", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
    for (const Row& row : rows()) {
        sqlite3_bind_int64(insert, 1, row.id);
        sqlite3_bind_text(insert, 2, row.name.data(), static_cast<int>(row.name.size()),
                          copied ? SQLITE_TRANSIENT : SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, row.price);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
}

void insertWrapper(lirvo::SqlDatabase& db) {
    db.beginTransaction();
    for (const Row& row : rows()) {
        if (!db.executeUpdate(kInsert, row.id, row.name, row.price))
            std::abort();
    }
    db.commit();
}

void BM_InsertRaw(benchmark::State& state) {
    rows();
    const bool copied = state.range(0) != 0;
    {
        ScratchFile file;
        sqlite3* db = nullptr;
        sqlite3_open(file.path().c_str(), &db);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        insertRaw(db, copied);
        sqlite3_close(db);
        if (!checked(state, tableTotals(file.path())))
            return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ScratchFile file;
        sqlite3* db = nullptr;
        sqlite3_open(file.path().c_str(), &db);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        insertRaw(db, copied);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRowCount);
}

void BM_InsertWrapper(benchmark::State& state) {
    rows();
    const bool cached = state.range(0) != 0;
    {
        ScratchFile file;
        lirvo::SqlDatabase db(file.path());
        db.open();
        db.setShouldCacheStatements(cached);
        db.executeUpdate(kCreate);
        insertWrapper(db);
        db.close();
        if (!checked(state, tableTotals(file.path())))
            return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ScratchFile file;
        lirvo::SqlDatabase db(file.path());
        db.open();
        db.setShouldCacheStatements(cached);
        db.executeUpdate(kCreate);
        state.ResumeTiming();
        insertWrapper(db);
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRowCount);
}

// One file of 100,000 rows shared by the read benchmarks.
const std::string& filledFile() {
    static ScratchFile file;
    static bool filled = [] {
        sqlite3* db = nullptr;
        sqlite3_open(file.path().c_str(), &db);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        insertRaw(db, false);
        sqlite3_close(db);
        return true;
    }();
    (void)filled;
    return file.path();
}

Totals readRaw(sqlite3* db) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr);
    Totals totals;
    while (sqlite3_step(select) == SQLITE_ROW) {
        ++totals.rows;
        totals.sum += static_cast<double>(sqlite3_column_int64(select, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        std::string name(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
        totals.length += name.size();
        totals.sum += sqlite3_column_double(select, 2);
    }
    sqlite3_finalize(select);
    return totals;
}

Totals readWrapper(lirvo::SqlDatabase& db, bool byName) {
    auto rs = db.executeQuery(kSelect);
    Totals totals;
    while (rs->next()) {
        ++totals.rows;
        if (byName) {
            totals.sum += static_cast<double>(rs->longLongIntForColumn("id"));
            totals.length += rs->stringForColumn("name")->size();
            totals.sum += rs->doubleForColumn("price");
        } else {
            totals.sum += static_cast<double>(rs->longLongIntForColumnIndex(0));
            totals.length += rs->stringForColumnIndex(1)->size();
            totals.sum += rs->doubleForColumnIndex(2);
        }
    }
    return totals;
}

void BM_ReadRaw(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(filledFile().c_str(), &db);
    if (checked(state, readRaw(db))) {
        for (auto _ : state) {
            Totals totals = readRaw(db);
            benchmark::DoNotOptimize(totals);
        }
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRowCount);
}

void BM_ReadWrapper(benchmark::State& state) {
    lirvo::SqlDatabase db(filledFile());
    db.open();
    const bool byName = state.range(0) != 0;
    if (!checked(state, readWrapper(db, byName)))
        return;
    for (auto _ : state) {
        Totals totals = readWrapper(db, byName);
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * kRowCount);
}

} // namespace

BENCHMARK(BM_InsertRaw)->ArgName("copied")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertWrapper)->ArgName("cached")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWrapper)->ArgName("byName")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
