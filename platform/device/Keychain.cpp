/*
 * Keeps the items in a vector and writes each change through to an optional KeychainFile. Every
 * operation takes m_lock and calls loadIfNeeded before it looks at m_items. The ones that change
 * something first copy the list and end in commit, which puts the copy back when the save fails,
 * so memory and file stay in step. The process-wide instance sits in a function-local static
 * behind a lock of its own.
 */
#include "device/Keychain.h"

#include "core/FileSystem.h"
#include "device/KeychainFile.h"

#include <algorithm>
#include <utility>

namespace device {

namespace {

// A query with no field set matches every item, so update or remove with one touches the whole
// keychain.
bool matches(const KeychainItem& item, const KeychainQuery& query) {
    return (!query.service || item.service == *query.service) &&
           (!query.account || item.account == *query.account) && (!query.label || item.label == *query.label);
}

std::mutex& defaultLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Keychain>& defaultSlot() {
    static std::shared_ptr<Keychain> keychain;
    return keychain;
}

} // namespace

std::shared_ptr<Keychain> Keychain::createInMemory() {
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<Keychain>(new Keychain(nullptr));
}

std::shared_ptr<Keychain> Keychain::createWithFile(std::string path) {
    return std::shared_ptr<Keychain>(new Keychain(std::make_unique<KeychainFile>(std::move(path))));
}

std::string Keychain::defaultFilePath() {
    return core::FileSystem::libraryDirectory() + "/Keychains/keychain.plist";
}

std::shared_ptr<Keychain> Keychain::defaultKeychain() {
    std::lock_guard guard(defaultLock());
    // Test and creation share one lock; otherwise two threads could each build a keychain with its
    // own item list over the same file.
    if (!defaultSlot())
        defaultSlot() = createWithFile(defaultFilePath());
    return defaultSlot();
}

void Keychain::setDefaultKeychain(std::shared_ptr<Keychain> keychain) {
    std::lock_guard guard(defaultLock());
    defaultSlot() = std::move(keychain);
}

Keychain::Keychain(std::unique_ptr<KeychainFile> file)
    : m_file(std::move(file)) {}

// Defined here, where KeychainFile is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
Keychain::~Keychain() = default;

Keychain::Status Keychain::loadIfNeeded() {
    if (m_loaded)
        return m_loadStatus;
    if (!m_file) {
        m_loaded = true;
        return m_loadStatus;
    }
    Status status = m_file->load(&m_items);
    // A file that cannot be read now may be readable on the next call; a
    // damaged one stays damaged, and is never written over.
    if (status != kIOError) {
        m_loaded = true;
        m_loadStatus = status;
    }
    return status;
}

Keychain::Status Keychain::commit(std::vector<KeychainItem> previous) {
    if (!m_file)
        return kSuccess;
    Status status = m_file->save(m_items);
    // The list in memory must not run ahead of the file, or a change reported as failed would
    // still be seen by later look-ups.
    if (status != kSuccess)
        m_items = std::move(previous);
    return status;
}

Keychain::Status Keychain::copyMatching(const KeychainQuery& query, Return what, KeychainItem* result) {
    std::lock_guard guard(m_lock);
    if (Status status = loadIfNeeded(); status != kSuccess)
        return status;
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [&](const KeychainItem& item) { return matches(item, query); });
    if (found == m_items.end())
        return kItemNotFound;
    // A null result turns the call into a test for existence. Otherwise the result is cleared
    // first, so the half that was not asked for comes back empty rather than stale.
    if (result) {
        *result = KeychainItem{};
        if (what == Return::Attributes) {
            result->service = found->service;
            result->account = found->account;
            result->label = found->label;
        } else {
            result->data = found->data;
        }
    }
    return kSuccess;
}

Keychain::Status Keychain::add(KeychainItem item) {
    std::lock_guard guard(m_lock);
    if (Status status = loadIfNeeded(); status != kSuccess)
        return status;
    // The label plays no part: adding (mail, ann, "new") when (mail, ann, "old") exists gives
    // kDuplicateItem.
    bool duplicate = std::any_of(m_items.begin(), m_items.end(), [&](const KeychainItem& existing) {
        return existing.service == item.service && existing.account == item.account;
    });
    if (duplicate)
        return kDuplicateItem;
    std::vector<KeychainItem> previous = m_items;
    m_items.push_back(std::move(item));
    return commit(std::move(previous));
}

Keychain::Status Keychain::update(const KeychainQuery& query, const core::Bytes& data) {
    std::lock_guard guard(m_lock);
    if (Status status = loadIfNeeded(); status != kSuccess)
        return status;
    std::vector<KeychainItem> previous = m_items;
    bool found = false;
    for (KeychainItem& item : m_items) {
        if (matches(item, query)) {
            item.data = data;
            found = true;
        }
    }
    // Nothing was changed, so the copy is dropped and the file is not written.
    if (!found)
        return kItemNotFound;
    return commit(std::move(previous));
}

Keychain::Status Keychain::remove(const KeychainQuery& query) {
    std::lock_guard guard(m_lock);
    if (Status status = loadIfNeeded(); status != kSuccess)
        return status;
    std::vector<KeychainItem> previous = m_items;
    auto removed = std::remove_if(m_items.begin(), m_items.end(),
                                  [&](const KeychainItem& item) { return matches(item, query); });
    // remove_if moves the kept items forward: with A, B, A and a query for A, B comes first and
    // `removed` points at index 1, so the erase cuts two. Without a match it returns end().
    if (removed == m_items.end())
        return kItemNotFound;
    m_items.erase(removed, m_items.end());
    return commit(std::move(previous));
}

std::size_t Keychain::count() {
    std::lock_guard guard(m_lock);
    // The status is dropped: a keychain that cannot be loaded counts 0 items.
    loadIfNeeded();
    return m_items.size();
}

} // namespace device
