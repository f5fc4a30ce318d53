// The one-time carry of an earlier version's guests and favourites into the
// local database, at launch on the main thread: 10,000 legacy rows (5,000 of
// each) must go over in under a second. Each run starts from a fresh local
// database and an unset mark; before anything counts, the carried rows are
// checked (every row once). A second row reads an old file of 100,000
// guests, as the carry does first: in time in step with the rows (it once
// put each row at the front of the list, seconds for this many), the last
// row of the table first.

#include "core/FileSystem.h"
#include "core/UserDefaults.h"
#include "storage/DAOBase.h"
#include "storage/DataFactory.h"
#include "storage/DataUpgrade.h"
#include "storage/Database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRowsOfEachKind = 5000;

void run(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message ? message : "sqlite error");
        std::abort();
    }
}

int count(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    int result = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

constexpr int kRowsToRead = 100000;

// The old file as earlier versions wrote it.
void writeLegacyFile(const std::string& path, int rowsOfEachKind = kRowsOfEachKind) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::abort();
    const std::string rows = std::to_string(rowsOfEachKind);
    run(db,
        "CREATE TABLE IF NOT EXISTS myOrder (ID INTEGER PRIMARY KEY,OrderId TEXT,Timestap TEXT);"
        "CREATE TABLE IF NOT EXISTS hotelCollect (ID INTEGER PRIMARY KEY, HotelId TEXT, HotelName TEXT, "
        "HotelAddress TEXT, HotelPicture TEXT, Hotel_X TEXT, Hotel_Y TEXT, HotelCbd TEXT, HotelXingji TEXT, "
        "HotelMinJiage TEXT, HotelCityId TEXT, hotelCityName TEXT, HotelDFHaoping TEXT, HotelLng HXET, "
        "HotelLat TEXT, HotelBaiduLat TEXT, HotelBaiduLng TEXT, HotelFanxian TEXT);"
        "CREATE TABLE IF NOT EXISTS commonGuest (ID INTEGER PRIMARY KEY,Name TEXT,Phone TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            rows +
            ") INSERT INTO commonGuest (Name,Phone) SELECT 'Guest ' || i, '1380000' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            rows +
            ") INSERT INTO hotelCollect (HotelId,HotelName,HotelAddress,HotelPicture,HotelCbd,"
            "HotelXingji,HotelMinJiage,HotelCityId,hotelCityName,HotelLng,HotelLat) SELECT 'H' || i, "
            "'Hotel ' || i, i || ' Lake Road', '/p/' || i || '.jpg', 'West Lake', '4', '398', '33', "
            "'Hangzhou', 120.15, '30.25' FROM n;");
    sqlite3_close(db);
}

// A fresh local database and no mark, as on the first launch of the new version.
void freshLaunch() {
    lirvo::DataFactory::resetSharedForTesting();
    lirvo::DAOBase::clearCreateHistory(); // the new file needs its tables made again
    std::filesystem::remove_all(core::FileSystem::documentsDirectory() + "/" +
                                lirvo::DataFactory::kFolderName);
    core::UserDefaults::standard().removeObject(lirvo::DataUpgrade::kUpgradedKey);
    auto factory = lirvo::DataFactory::shardDataFactory();
    if (!factory->CreateDataBase())
        std::abort();
    factory->CreateTable();
}

void BM_CarryLegacyRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshLaunch();
        state.ResumeTiming();
        lirvo::DataUpgrade upgrade;
        benchmark::DoNotOptimize(&upgrade);
    }
    const std::string path = lirvo::DataFactory::databasePath();
    if (count(path, "SELECT count(DISTINCT name) FROM HotelContact") != kRowsOfEachKind ||
        count(path, "SELECT count(*) FROM HotelContact") != kRowsOfEachKind ||
        count(path, "SELECT count(DISTINCT hotelId) FROM HotelDetail") != kRowsOfEachKind ||
        count(path, "SELECT count(*) FROM HotelDetail") != kRowsOfEachKind) {
        state.SkipWithError("the legacy rows did not all go over once");
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRowsOfEachKind);
}
BENCHMARK(BM_CarryLegacyRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The home whose old file holds kRowsToRead guests (made by main).
std::string& bigHome() {
    static std::string home;
    return home;
}

void BM_ReadLegacyGuests(benchmark::State& state) {
    const std::string usual = core::FileSystem::home();
    core::FileSystem::setHome(bigHome());
    lirvo::Database reader;
    reader.setType(lirvo::Database::kTypeCommonGuest);
    core::Value rows = reader.readDataBase();
    if (rows.size() != static_cast<std::size_t>(kRowsToRead) ||
        rows.itemsView().front()["name"].stringValue() != "Guest " + std::to_string(kRowsToRead) ||
        rows.itemsView().back()["name"].stringValue() != "Guest 1") {
        core::FileSystem::setHome(usual);
        state.SkipWithError("the old guests did not read back last row first");
        return;
    }
    for (auto _ : state) {
        rows = reader.readDataBase();
        benchmark::DoNotOptimize(rows.size());
    }
    core::FileSystem::setHome(usual);
    state.SetItemsProcessed(state.iterations() * kRowsToRead);
}
BENCHMARK(BM_ReadLegacyGuests)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/lirvo-bench-upgrade-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    core::FileSystem::setHome(folder);
    for (const std::string& dir :
         {core::FileSystem::documentsDirectory(), core::FileSystem::preferencesDirectory(),
          core::FileSystem::cachesDirectory(), core::FileSystem::tmpDirectory()})
        core::FileSystem::createDirectories(dir);
    core::UserDefaults::resetStandardForTesting();
    char bigFolder[] = "/tmp/lirvo-bench-upgrade-big-XXXXXX";
    if (!mkdtemp(bigFolder))
        return 1;
    bigHome() = bigFolder;
    core::FileSystem::setHome(bigFolder);
    core::FileSystem::createDirectories(core::FileSystem::documentsDirectory());
    writeLegacyFile(core::FileSystem::documentsDirectory() + "/dataBase.sqlite3", kRowsToRead);
    core::FileSystem::setHome(folder);
    writeLegacyFile(core::FileSystem::documentsDirectory() + "/dataBase.sqlite3");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(bigFolder);
    return 0;
}
