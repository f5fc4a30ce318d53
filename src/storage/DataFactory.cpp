/*
 * Routes each storage operation to the table its Classtype number names. An operation calls
 * Factory, which opens the database file on a new queue, binds the table's class to it and records
 * both as the latest; the statement then runs through that binding. CreateDataBase and CreateTable
 * are the exception: the first keeps an open queue and the second binds the four tables on it, so
 * they run in that order. The lock covers only the two recorded pointers.
 */
#include "storage/DataFactory.h"

#include "core/FileSystem.h"
#include "storage/HotelContactModelBase.h"
#include "storage/HotelDetailModelBase.h"
#include "storage/HotelMessageModelBase.h"
#include "storage/HotelOrderModelBase.h"
#include "storage/SandboxFile.h"
#include "storage/SharedInstance.h"

namespace lirvo {

std::shared_ptr<DataFactory> DataFactory::shardDataFactory() {
    return SharedInstance<DataFactory>::get();
}

void DataFactory::resetSharedForTesting() {
    SharedInstance<DataFactory>::resetForTesting();
}

std::string DataFactory::databasePath() {
    return SandboxFile::GetPathForDocuments(kFileName, kFolderName);
}

// Ask this before CreateDataBase or Factory: opening the database makes the file, and from then on
// the answer is false.
bool DataFactory::IsDataBase() const {
    return !core::FileSystem::exists(databasePath());
}

bool DataFactory::CreateDataBase() {
    std::shared_ptr<SqlDatabaseQueue> queue = SqlDatabaseQueue::databaseQueueWithPath(databasePath());
    std::lock_guard guard(m_lock);
    m_lastQueue = queue;
    return queue != nullptr;
}

// Takes a copy of the kept queue so that the lock is free again before any SQL runs. With no queue
// kept, the bindings are still made but their CREATE statements fail.
void DataFactory::CreateTable() {
    std::shared_ptr<SqlDatabaseQueue> queue;
    {
        std::lock_guard guard(m_lock);
        queue = m_lastQueue;
    }
    // The bindings are dropped at once; what counts is the CREATE statement that create() runs at
    // a class's first binding. The queue is copied, not moved, because each turn needs it.
    for (std::int32_t classtype : {kHotelDetail, kHotelContact, kHotelOrder, kHotelMessage})
        makeBinding(classtype, queue);
}

std::shared_ptr<DAOBase> DataFactory::makeBinding(std::int32_t classtype,
                                                  std::shared_ptr<SqlDatabaseQueue> queue) {
    switch (classtype) {
    case kHotelDetail:
        return DAOBase::create<HotelDetailModelBase>(std::move(queue));
    case kHotelContact:
        return DAOBase::create<HotelContactModelBase>(std::move(queue));
    case kHotelOrder:
        return DAOBase::create<HotelOrderModelBase>(std::move(queue));
    case kHotelMessage:
        return DAOBase::create<HotelMessageModelBase>(std::move(queue));
    default:
        return nullptr;
    }
}

std::shared_ptr<DAOBase> DataFactory::Factory(std::int32_t classtype) {
    // Checked before the file is opened, so a number such as 4 leaves the file and the recorded
    // binding untouched. The test relies on the values running from 0 to 3 without a gap: a new
    // Classtype needs this bound, the switch in makeBinding and the list in CreateTable changed
    // together.
    if (classtype < kHotelDetail || classtype > kHotelMessage)
        return nullptr;
    // A file that cannot be opened gives a null queue: the binding's statements all fail.
    std::shared_ptr<SqlDatabaseQueue> queue = SqlDatabaseQueue::databaseQueueWithPath(databasePath());
    std::shared_ptr<DAOBase> binding = makeBinding(classtype, queue);
    // The binding it replaces may still be running an outer operation: that
    // operation holds its own reference until it returns. Otherwise it (and
    // its queue's thread) goes here, after the lock is released.
    std::shared_ptr<DAOBase> replaced = binding;
    std::shared_ptr<SqlDatabaseQueue> replacedQueue = std::move(queue);
    {
        std::lock_guard guard(m_lock);
        std::swap(m_classValues, replaced);
        std::swap(m_lastQueue, replacedQueue);
    }
    return binding;
}

// The local pointer keeps the binding alive until the statement ends, even if another operation
// replaces the recorded one meanwhile. A null binding answers false; the update, delete and clear
// operations below work the same way.
bool DataFactory::insertToDB(ModelBase& model, std::int32_t classtype) {
    std::shared_ptr<DAOBase> binding = Factory(classtype);
    return binding && binding->insertToDB(model);
}

bool DataFactory::updateToDB(const ModelBase& model, std::int32_t classtype) {
    std::shared_ptr<DAOBase> binding = Factory(classtype);
    return binding && binding->updateToDB(model);
}

bool DataFactory::deleteToDB(const ModelBase& model, std::int32_t classtype) {
    std::shared_ptr<DAOBase> binding = Factory(classtype);
    return binding && binding->deleteToDB(model);
}

bool DataFactory::deleteWhereData(const core::Value& dictionary, std::int32_t classtype) {
    std::shared_ptr<DAOBase> binding = Factory(classtype);
    return binding && binding->deleteToDBWithWhereDic(dictionary);
}

bool DataFactory::clearTableData(std::int32_t classtype) {
    std::shared_ptr<DAOBase> binding = Factory(classtype);
    return binding && binding->clearTableData();
}

void DataFactory::searchWhere(const core::Value& where, SqlConstant orderBy, int offset, int count,
                              std::int32_t classtype, const DAOBase::SearchCallback& callback) {
    std::shared_ptr<DAOBase> binding = Factory(classtype);
    // The callback runs here too, so a caller gets its answer for an unknown Classtype just as for
    // a search that matched nothing.
    if (!binding) {
        if (callback)
            callback({});
        return;
    }
    binding->searchWhereDic(where, orderBy, offset, count, callback);
}

std::shared_ptr<DAOBase> DataFactory::classValues() const {
    std::lock_guard guard(m_lock);
    return m_classValues;
}

} // namespace lirvo
