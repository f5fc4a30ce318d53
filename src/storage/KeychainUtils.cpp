/*
 * Reads, stores and deletes one secret text per user name and service name through the default
 * keychain. Each operation first refuses absent arguments, then clears the caller's error, then
 * talks to the keychain and reports a failing status as the error code. Storing begins with a
 * read, whose result decides between leaving the item, updating it, or adding a new one.
 */
#include "storage/KeychainUtils.h"

#include "core/Text.h"
#include "device/Keychain.h"

#include <string>
#include <utility>

namespace lirvo {

namespace {

using device::Keychain;
using device::KeychainItem;
using device::KeychainQuery;

// The code is either one of the class's own constants or the keychain's status passed on
// unchanged; a caller that passes null gets only the return value.
void report(KeychainUtils::ErrorOut* error, std::int32_t code) {
    if (error)
        *error = core::Error{KeychainUtils::kErrorDomain, code, {}, {}};
}

void clear(KeychainUtils::ErrorOut* error) {
    if (error)
        error->reset();
}

} // namespace

KeychainUtils::OptionalText KeychainUtils::getPasswordForUsername(const OptionalText& username,
                                                                  const OptionalText& serviceName,
                                                                  ErrorOut* error) {
    if (!username || !serviceName) {
        report(error, kMissingArgument);
        return std::nullopt;
    }
    clear(error);

    std::shared_ptr<Keychain> keychain = Keychain::defaultKeychain();
    KeychainQuery query{*serviceName, *username, std::nullopt};

    // Asking for the attributes first tells a missing item, which is no error, from an item
    // without data, which the second look-up reports as kItemWithoutData (-1999).
    Keychain::Status status = keychain->copyMatching(query, Keychain::Return::Attributes);
    if (status == Keychain::kItemNotFound)
        return std::nullopt;
    if (status != Keychain::kSuccess) {
        report(error, status);
        return std::nullopt;
    }

    KeychainItem found;
    status = keychain->copyMatching(query, Keychain::Return::Data, &found);
    if (status == Keychain::kSuccess && found.data) {
        std::string text = core::stringFromBytes(*found.data);
        // Text that is not UTF-8 cannot be a password we stored: no password.
        if (!core::text::isValidUtf8(text))
            return std::nullopt;
        return text;
    }
    // The item is there but carries no data, or went away between the two
    // look-ups: either way it holds no secret.
    if (status == Keychain::kSuccess || status == Keychain::kItemNotFound)
        report(error, kItemWithoutData);
    else
        report(error, status);
    return std::nullopt;
}

bool KeychainUtils::storeUsername(const OptionalText& username, const OptionalText& password,
                                  const OptionalText& serviceName, bool updateExisting, ErrorOut* error) {
    if (!username || !password || !serviceName) {
        report(error, kMissingArgument);
        return false;
    }
    clear(error);

    std::shared_ptr<Keychain> keychain = Keychain::defaultKeychain();

    // The read reports into its own variable, so that an item without data, which is replaced
    // below, does not reach the caller as an error, and so that a failed read is noticed even when
    // the caller passed null.
    ErrorOut readError;
    OptionalText existing = getPasswordForUsername(username, serviceName, &readError);
    if (readError) {
        if (readError->code != kItemWithoutData) {
            if (error)
                *error = std::move(readError);
            return false;
        }
        // An item without data is useless: drop it and store afresh.
        keychain->remove(KeychainQuery{*serviceName, *username, std::nullopt});
        existing.reset();
    }

    Keychain::Status status = Keychain::kSuccess;
    if (existing) {
        // True here does not mean the new password is stored: with "a" kept, "b" given and
        // updateExisting false, "a" stays.
        if (*existing == *password || !updateExisting)
            return true;
        status = keychain->update(KeychainQuery{*serviceName, *username, *serviceName},
                                  core::bytesFromString(*password));
    } else {
        status = keychain->add(
            KeychainItem{*serviceName, *username, *serviceName, core::bytesFromString(*password)});
    }
    if (status != Keychain::kSuccess) {
        report(error, status);
        return false;
    }
    return true;
}

bool KeychainUtils::deleteItemForUsername(const OptionalText& username, const OptionalText& serviceName,
                                          ErrorOut* error) {
    if (!username || !serviceName) {
        report(error, kMissingArgument);
        return false;
    }
    clear(error);

    Keychain::Status status =
        Keychain::defaultKeychain()->remove(KeychainQuery{*serviceName, *username, std::nullopt});
    // Any status but success, kItemNotFound included, is a failure here, while the read treats a
    // missing item as no error.
    if (status != Keychain::kSuccess) {
        report(error, status);
        return false;
    }
    return true;
}

} // namespace lirvo
