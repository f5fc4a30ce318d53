#pragma once

#include "core/Bytes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace device {

class KeychainFile;

// One generic-password item: a secret kept for a (service, account) pair.
struct KeychainItem {
    std::string service;
    std::string account;
    std::string label;
    std::optional<core::Bytes> data; // none: the item carries no value data
};

// Which items an operation looks at: every field that is present must match;
// an absent field matches any item.
struct KeychainQuery {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> label;
};

// The phone's keychain of generic-password items, keyed by service and
// account. Operations answer the keychain's own status codes. Access is
// serialised inside, so any thread may call.
//
// Secrets held here are never logged; the file behind the process-wide
// keychain is readable by its owner only.
class Keychain final {
public:
    using Status = std::int32_t;
    static constexpr Status kSuccess = 0;
    static constexpr Status kIOError = -36;
    static constexpr Status kDuplicateItem = -25299;
    static constexpr Status kItemNotFound = -25300;
    static constexpr Status kDecodeError = -26275; // the keychain file is damaged

    // What a look-up hands back.
    enum class Return { Attributes, Data };

    // A keychain that lives in memory only (tests).
    static std::shared_ptr<Keychain> createInMemory();
    // A keychain kept in the file at `path` (created with mode 0600 on the first change).
    static std::shared_ptr<Keychain> createWithFile(std::string path);

    // The keychain of the process: the file "Keychains/keychain.plist" under
    // the app's Library folder unless another was installed.
    static std::shared_ptr<Keychain> defaultKeychain();
    // Installs the keychain of the process; null goes back to the file under
    // Library on the next use.
    static void setDefaultKeychain(std::shared_ptr<Keychain> keychain);
    // The path of the file behind the process-wide keychain.
    static std::string defaultFilePath();

    ~Keychain();
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    // Finds the first item matching the query. With Return::Attributes,
    // `result` gets its service, account and label; with Return::Data only its
    // value data (none when the item carries none). kItemNotFound when no item
    // matches.
    Status copyMatching(const KeychainQuery& query, Return what, KeychainItem* result = nullptr);
    // Adds an item; kDuplicateItem when one with the same service and account exists.
    Status add(KeychainItem item);
    // Replaces the value data of every matching item; kItemNotFound when none matches.
    Status update(const KeychainQuery& query, const core::Bytes& data);
    // Removes every matching item; kItemNotFound when none matches.
    Status remove(const KeychainQuery& query);

    // Number of items (tests and diagnostics; secrets are never listed).
    std::size_t count();

private:
    explicit Keychain(std::unique_ptr<KeychainFile> file);

    // Loads the file on first use. kDecodeError when it is damaged: the
    // keychain then refuses every operation and leaves the file as it is.
    // kIOError when it cannot be read; the next operation tries again.
    Status loadIfNeeded();
    // Writes every item back to the file; on failure the change is undone.
    Status commit(std::vector<KeychainItem> previous);

    std::mutex m_lock;
    std::unique_ptr<KeychainFile> m_file; // owned; null for a keychain in memory
    bool m_loaded{false};
    Status m_loadStatus{kSuccess};
    std::vector<KeychainItem> m_items;
};

} // namespace device
