/*
 * Keeps a process-wide table from class names to factories. Registration and lookup each take the
 * table's one mutex for the length of the call, so they may come from different threads.
 */
#include "core/CodingRegistry.h"

#include <mutex>
#include <unordered_map>

namespace core {

namespace {

struct CodingClassTable {
    std::mutex mutex;
    std::unordered_map<std::string, CodingRegistry::Factory> factories;
};

// Never destroyed: archives may still be read while the process exits.
CodingClassTable& codingClassTable() {
    // Made on first use, so a class can be registered during static initialisation, whatever the
    // order.
    static CodingClassTable* shared = new CodingClassTable;
    return *shared;
}

} // namespace

void CodingRegistry::registerClass(const std::string& className, Factory factory) {
    CodingClassTable& shared = codingClassTable();
    std::lock_guard lock(shared.mutex);
    // An empty factory removes the name, so a stored factory can be called.
    if (factory)
        shared.factories[className] = std::move(factory);
    else
        shared.factories.erase(className);
}

bool CodingRegistry::isRegistered(const std::string& className) {
    CodingClassTable& shared = codingClassTable();
    std::lock_guard lock(shared.mutex);
    return shared.factories.contains(className);
}

CodingRegistry::Factory CodingRegistry::factoryForClass(const std::string& className) {
    CodingClassTable& shared = codingClassTable();
    std::lock_guard lock(shared.mutex);
    auto found = shared.factories.find(className);
    // Returns a copy, so the caller runs the factory after the lock is released and that factory
    // can look up further classes.
    return found == shared.factories.end() ? Factory() : found->second;
}

} // namespace core
