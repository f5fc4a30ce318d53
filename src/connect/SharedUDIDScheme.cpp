/*
 * Settles one device identifier from two sources, the app's user defaults and the numbered
 * pasteboard slots, and writes the outcome back to them. valueWithError and setOptOut take m_lock
 * and go through workOut, which answers from m_held when it can. Otherwise it reads the defaults,
 * polls the slots, picks or generates an identifier, claims a slot if one is due and saves.
 * setOptOut edits the stored dictionary and then drops m_held, so the next request works
 * everything out again. The static helpers carry a slot's dictionary to and from its keyed
 * archive.
 */
#include "connect/SharedUDIDScheme.h"

#include "core/ArchiveObject.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Digest.h"
#include "core/Hex.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "core/RandomSource.h"
#include "core/TimeZone.h"
#include "core/UserDefaults.h"
#include "device/Uuid.h"

#include <cstdio>
#include <vector>

namespace lirvo {

namespace {

constexpr const char* kOptedOutValue = "0000000000000000000000000000000000000000"; // 40 zeros

core::Error makeError(int code, const std::string& text) {
    core::Error error;
    error.domain = SharedUDIDScheme::kErrorDomain;
    error.code = code;
    error.message = text;
    error.userInfo = core::Value::dictionary({{SharedUDIDScheme::kErrorDescriptionKey, core::Value(text)}});
    return error;
}

// Success is written here too, with code 0, so a caller tells the outcomes apart by the code and
// not by whether the error was filled.
void fill(core::Error* error, int code, const std::string& text) {
    if (error)
        *error = makeError(code, text);
}

// A date the way the platform describes one in a message.
std::string describe(const core::Value& date) {
    if (!date.isDate())
        return "(null)";
    return core::dates::format(date.asDate(), "yyyy-MM-dd HH:mm:ss", core::TimeZone::utc()) + " +0000";
}

std::string udidTextOf(const core::Value& value) {
    return value.isString() ? value.asString() : std::string();
}

// The identifier most slots carry; on equal counts the lowest slot's wins, so
// every run chooses the same.
struct Votes {
    // A list and not a map, because the order of first appearance is what settles ties.
    std::vector<std::pair<std::string, int>> counts; // in order of the first slot carrying each

    void add(const std::string& identifier) {
        for (auto& [id, count] : counts)
            if (id == identifier) {
                ++count;
                return;
            }
        counts.emplace_back(identifier, 1);
    }
    std::optional<std::string> mostCommon() const {
        // Only a strictly larger count replaces the best. With A on two slots and B on two, A
        // first, the loop ends on A.
        const std::pair<std::string, int>* best = nullptr;
        for (const auto& entry : counts)
            if (!best || entry.second > best->second)
                best = &entry;
        if (!best)
            return std::nullopt;
        return best->first;
    }
};

} // namespace

core::Value SharedUDIDScheme::getDictFromPasteboard(const device::Pasteboard& pasteboard) {
    const auto data = pasteboard.dataForPasteboardType(kPasteboardType);
    if (!data)
        return core::Value::dictionary();
    core::Error error;
    core::Value object = core::KeyedUnarchiver::unarchiveObjectWithData(*data, &error);
    // The type check alone decides: whatever went wrong while unarchiving, anything but a
    // dictionary reads as an empty slot.
    if (!object.isDictionary())
        return core::Value::dictionary();
    return object.mutableCopy();
}

void SharedUDIDScheme::setDictForPasteboard(const core::Value& dictionary, device::Pasteboard& pasteboard) {
    // When archiving yields no data the board keeps what it had.
    const auto data = core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(dictionary));
    if (data)
        pasteboard.setData(*data, kPasteboardType);
}

// Joins the 32 hex digits of an MD5 over a new UUID with 8 hex digits of a random number: 40
// characters, the length of kOptedOutValue.
std::string SharedUDIDScheme::generateFreshSharedUDID() {
    const std::string uuid = device::Uuid::createString();
    std::string identifier = core::Digest::md5Hex(uuid);
    // Identifiers are compared as plain text when slots are counted, so the digest part is brought
    // to one letter case.
    for (char& c : identifier)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    // The cast keeps the low 32 bits. The largest value folds to 0, so the number stays within 0
    // to 4294967294.
    std::uint32_t number = static_cast<std::uint32_t>(core::RandomSource::next64());
    if (number == 4294967295u)
        number = 0;
    return identifier + core::Hex::digits(number, 8);
}

std::string SharedUDIDScheme::valueWithError(core::Error* error) {
    std::lock_guard guard(m_lock);
    return workOut(error);
}

void SharedUDIDScheme::forget() {
    std::lock_guard guard(m_lock);
    m_held.reset();
}

void SharedUDIDScheme::setOptOut(bool optOut) {
    std::lock_guard guard(m_lock);
    // Gets the identifier dictionary stored before the opt-out date goes in. A dictionary holding
    // only that date would later count as already stored, and workOut would not add an identifier
    // to it.
    workOut(nullptr);
    auto& defaults = core::UserDefaults::standard();
    const core::Value stored = defaults.object(kDefaultsKey);
    core::Value dictionary = stored.isDictionary() ? stored.mutableCopy() : core::Value::dictionary();
    if (optOut)
        dictionary.set(kOptOutKey, core::Value(core::Clock::now()));
    else
        dictionary.remove(kOptOutKey);
    defaults.setObject(kDefaultsKey, dictionary);
    defaults.synchronize(); // on disk at once: another process of the app may write the file next
    // The held value was worked out under the earlier choice.
    m_held.reset();
}

// The caller holds m_lock. The mutex is not recursive, so nothing in here may call valueWithError,
// setOptOut or forget.
std::string SharedUDIDScheme::workOut(core::Error* error) {
    if (m_held) {
        fill(error, kCodeNone, "SharedUDID in cache from first call");
        return *m_held;
    }
    auto& defaults = core::UserDefaults::standard();

    std::string appId = udidTextOf(defaults.object(kAppUIDKey));
    if (!defaults.object(kAppUIDKey).isString())
        appId = device::Uuid::createString(); // not written back: the app's own id is read only

    const core::Value stored = defaults.object(kDefaultsKey);
    // A null value means nothing usable was stored. It stays distinct from a stored dictionary
    // without an identifier, since only the null case is built anew below.
    core::Value local = stored.isDictionary() ? stored.mutableCopy() : core::Value();
    std::optional<std::string> localId;
    std::optional<std::string> ownSlot;
    core::Value optOutDate;
    if (local.isDictionary()) {
        if (local[kIdentifierKey].isString())
            localId = local[kIdentifierKey].asString();
        if (local[kSlotKey].isString())
            ownSlot = local[kSlotKey].asString();
        optOutDate = local[kOptOutKey];
    }
    bool optedOut = !optOutDate.isNull();
    const bool optedOutLocally = optedOut;

    // A slot is free when its board is missing or its dictionary has no identifier; the lowest
    // such slot is kept.
    std::optional<std::string> freeSlot;
    Votes votes;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string name = slotName(slot);
        const auto board = device::Pasteboard::pasteboardWithName(name, false);
        if (!board) {
            if (!freeSlot)
                freeSlot = name;
            continue;
        }
        const core::Value dict = getDictFromPasteboard(*board);
        if (dict[kIdentifierKey].isString())
            votes.add(dict[kIdentifierKey].asString());
        else if (!freeSlot)
            freeSlot = name;
        if (dict[kAppUIDKey].isString() && dict[kAppUIDKey].asString() == appId) {
            // A board carrying this app's id outranks the slot number remembered in the defaults.
            ownSlot = name;
            if (optedOutLocally) {
                optOutDate = dict[kOptOutKey];
                optedOut = !optOutDate.isNull();
            }
        }
    }
    const std::optional<std::string> mostCommon = votes.mostCommon();

    bool compromised = false;
    bool save = false;
    std::string identifier;
    // The app's own copy wins over any number of slots. With A stored and B on three boards the
    // result is still A, and the disagreement only sets the compromised flag.
    if (localId) {
        identifier = *localId;
        compromised = mostCommon && *mostCommon != *localId;
    } else {
        // A fresh identifier is made only when no slot carries one.
        identifier = mostCommon ? *mostCommon : generateFreshSharedUDID();
        if (!local.isDictionary()) {
            local = core::Value::dictionary();
            local.set(kIdentifierKey, core::Value(identifier));
            local.set(kAppUIDKey, core::Value(appId));
            local.set(kCreatedKey, core::Value(core::Clock::now()));
            save = true;
        }
    }

    // A slot is claimed when the app has none, or when its own slot is itself the lowest free one
    // and needs publishing again. With slot 5 remembered and slot 3 the lowest free, nothing is
    // claimed.
    if (freeSlot && (!ownSlot || *ownSlot == *freeSlot)) {
        auto board = device::Pasteboard::pasteboardWithName(*freeSlot, true);
        if (board) {
            board->setPersistent(true);
            if (local.isDictionary()) {
                // The slot name goes in before publishing, so the board and the defaults hold the
                // same dictionary.
                local.set(kSlotKey, core::Value(*freeSlot));
                save = true;
                setDictForPasteboard(local, *board);
            }
        }
    }
    if (local.isDictionary() && save) {
        defaults.setObject(kDefaultsKey, local);
        defaults.synchronize();
    }

    // Tested after claiming and saving, so opting out changes the returned value but not the
    // bookkeeping above. It also comes before the discrepancy report, which an opted-out caller
    // does not get.
    if (optedOut) {
        fill(error, kCodeOptedOut,
             "Application with unique id " + appId + " is opted-out from SharedUDID as of " +
                 describe(optOutDate));
        m_held = kOptedOutValue;
        return *m_held;
    }
    if (compromised)
        fill(error, kCodeCompromised,
             "Found a discrepancy between stored SharedUDID (reliable) and redundant copies; one of the apps "
             "on the "
             "device is most likely corrupting the SharedUDID protocol");
    else
        fill(error, kCodeNone, "SharedUDID succesfully retrieved");
    m_held = identifier;
    return identifier;
}

} // namespace lirvo
