#pragma once

#include "core/Value.h"
#include "foundation/sql/SqlDatabaseQueue.h"
#include "storage/DAOBase.h"
#include "storage/ModelBase.h"
#include "storage/SqlConstant.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace lirvo {

// The one way the screens keep data on the phone: favourite hotels, frequent
// guests, orders made without an account and push messages, each in its own
// table of "Documents/DataBase/lirvo.db", chosen by its Classtype.
//
// Each operation opens the file on a new database queue, binds the table on
// it and runs synchronously: it has finished, and a search has handed its
// models to the callback (on the calling thread), when it returns. An
// operation may be started from inside a search callback. Nothing is
// reported through alerts or logs; the change operations answer whether the
// statement succeeded, which callers may ignore.
class DataFactory final {
public:
    // The Classtype values.
    static constexpr std::int32_t kHotelDetail = 0;  // favourites, HotelDetailModel
    static constexpr std::int32_t kHotelContact = 1; // frequent guests, HotelContactModel
    static constexpr std::int32_t kHotelOrder = 2;   // orders, HotelOrderModel
    static constexpr std::int32_t kHotelMessage = 3; // push messages, HotelMessageModel

    static constexpr const char* kFolderName = "DataBase";
    static constexpr const char* kFileName = "lirvo.db";

    // The shared instance, made on first use and kept for the run.
    static std::shared_ptr<DataFactory> shardDataFactory();
    static void resetSharedForTesting();

    // Documents/DataBase/lirvo.db; the folder is created if missing.
    static std::string databasePath();

    // True while the database file does not exist yet.
    bool IsDataBase() const;
    // Opens (and so creates) the file on a queue kept for CreateTable; false
    // when it cannot be opened.
    bool CreateDataBase();
    // Binds each of the four tables on the kept queue, which creates them.
    void CreateTable();
    // A new binding of the Classtype's table on a newly opened queue, kept as
    // classValues(); null for a Classtype without a table.
    std::shared_ptr<DAOBase> Factory(std::int32_t classtype);

    // Sets the model's rowid.
    bool insertToDB(ModelBase& model, std::int32_t classtype);
    // The model's row: by row id when it is at least 1, else by its primary-key value.
    bool updateToDB(const ModelBase& model, std::int32_t classtype);
    bool deleteToDB(const ModelBase& model, std::int32_t classtype);
    // Deletes the rows whose columns equal the dictionary's values; an empty
    // dictionary deletes nothing.
    bool deleteWhereData(const core::Value& dictionary, std::int32_t classtype);
    bool clearTableData(std::int32_t classtype);
    // The rows equal to the dictionary's values (null for all), in the order
    // given (a program constant such as "rowid desc"; none for table order).
    // A Classtype without a table gives an empty list.
    void searchWhere(const core::Value& where, SqlConstant orderBy, int offset, int count,
                     std::int32_t classtype, const DAOBase::SearchCallback& callback);

    // The binding made for the most recent operation.
    std::shared_ptr<DAOBase> classValues() const;

private:
    static std::shared_ptr<DAOBase> makeBinding(std::int32_t classtype,
                                                std::shared_ptr<SqlDatabaseQueue> queue);

    // Guards the two members below; never held while SQL runs, so an
    // operation started from a search callback does not wait for it.
    mutable std::mutex m_lock;
    std::shared_ptr<DAOBase> m_classValues;        // the latest binding; an operation holds its own reference
    std::shared_ptr<SqlDatabaseQueue> m_lastQueue; // the latest queue opened
};

} // namespace lirvo
