/*
 * Keeps one dictionary in memory, read from its file by the constructor and written back only
 * after a change. Setters and removals alter the dictionary under the object's mutex and mark it
 * dirty; write(), shared by synchronize() and the destructor, saves it and clears the mark. The
 * typed getters go through object(), which hands out a deep copy, so they convert the value
 * without holding the mutex. A separate lock guards creating and dropping the shared instance.
 */
#include "core/UserDefaults.h"

#include "core/Bundle.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/Settings.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace core {

namespace {

// Used when the bundle names no identifier.
constexpr const char* kFallbackIdentifier = "com.lirvo.client";

// The lock covers only the making and dropping of the instance; its contents have their own mutex.
struct Shared {
    std::mutex lock;
    std::unique_ptr<UserDefaults> instance;
};

Shared& shared() {
    static Shared state;
    return state;
}

} // namespace

UserDefaults& UserDefaults::standard() {
    Shared& state = shared();
    std::lock_guard guard(state.lock);
    if (!state.instance)
        state.instance = std::make_unique<UserDefaults>(standardPath());
    return *state.instance;
}

// A reference obtained from standard() before this call dangles afterwards.
void UserDefaults::resetStandardForTesting() {
    Shared& state = shared();
    std::lock_guard guard(state.lock);
    state.instance.reset();
}

std::string UserDefaults::standardPath() {
    std::string identifier = Bundle::identifier();
    // The identifier becomes a file name: with a slash, as in "a/b", the path would lead into
    // another folder, and a leading dot would hide the file.
    if (identifier.empty() || identifier.find('/') != std::string::npos || identifier.starts_with('.'))
        identifier = kFallbackIdentifier;
    return FileSystem::preferencesDirectory() + "/" + identifier + ".plist";
}

UserDefaults::UserDefaults(std::string path)
    : m_path(std::move(path)) {
    load();
}

UserDefaults::~UserDefaults() {
    // The shared instance goes away during process exit, when the log may be
    // gone already, so a failure here goes straight to stderr.
    std::string failure;
    if (!write(&failure))
        std::fprintf(stderr, "UserDefaults: %s\n", failure.c_str());
}

// Takes no lock, as it runs in the constructor, before another thread can have the object. A
// missing file leaves the empty dictionary.
void UserDefaults::load() {
    if (!FileSystem::exists(m_path))
        return;
    Error error;
    Value read = PropertyList::readFile(m_path, &error);
    if (read.isDictionary()) {
        m_values = std::move(read);
        return;
    }
    // Keep the unreadable file for inspection rather than overwriting it with
    // the next save.
    std::string aside = m_path + ".damaged";
    // An earlier damaged file gives way, so at most the latest one is kept.
    if (FileSystem::exists(aside))
        FileSystem::removeItem(aside);
    FileSystem::moveItem(m_path, aside);
    Log::line("UserDefaults: " + m_path + " is not a dictionary property list (" +
              (error.message.empty() ? "wrong root kind" : error.message) + "); moved to " + aside +
              ", starting empty");
}

// An empty array counts as unset, so callers get at least one language.
Value UserDefaults::preferredLanguages() {
    Value languages = Settings::value(kPreferredLanguagesSetting);
    if (languages.isArray() && !languages.empty())
        return languages;
    return Value::array({"zh-Hans", "en"});
}

Value UserDefaults::object(const std::string& key) const {
    {
        std::lock_guard guard(m_lock);
        // A stored value wins over the phone's languages. Those are looked up after this block, so
        // Settings is not called with the mutex held.
        if (m_values.contains(key) || key != kAppleLanguagesKey)
            return m_values[key].mutableCopy();
    }
    return preferredLanguages();
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    Value value = object(key);
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return {};
}

bool UserDefaults::boolForKey(const std::string& key) const {
    Value value = object(key);
    return (value.isNumber() || value.isString()) && value.boolValue();
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    Value value = object(key);
    return value.isNumber() || value.isString() ? value.integerValue() : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    Value value = object(key);
    return value.isNumber() || value.isString() ? value.doubleValue() : 0.0;
}

bool UserDefaults::setObject(const std::string& key, const Value& value) {
    if (value.isNull()) {
        removeObject(key);
        return true;
    }
    Error error;
    // Wrapping the pair in a dictionary checks the key and everything nested in the value in one
    // go.
    if (!PropertyList::isValid(Value::dictionary({{key, value}}), PropertyList::Format::Xml, &error)) {
        Log::line("UserDefaults: not storing \"" + key + "\": " + error.message);
        return false;
    }
    // The deep copy cuts the tie to the caller's containers, and is made before locking to keep
    // the lock short.
    Value copy = value.mutableCopy();
    std::lock_guard guard(m_lock);
    m_values.set(key, std::move(copy));
    m_dirty = true;
    return true;
}

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard guard(m_lock);
    // Removing an absent key leaves the dirty mark alone and so causes no write.
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    m_dirty = true;
}

bool UserDefaults::synchronize() {
    std::string failure;
    if (write(&failure))
        return true;
    Log::line("UserDefaults: " + failure);
    return false;
}

bool UserDefaults::write(std::string* failure) {
    // Held during the whole write: a change made between saving and clearing the mark would
    // otherwise never reach the file.
    std::lock_guard guard(m_lock);
    if (!m_dirty)
        return true;
    // A bare file name has no parent folder to create.
    std::string folder = std::filesystem::path(m_path).parent_path().string();
    if (!folder.empty())
        FileSystem::createDirectories(folder);
    Error error;
    if (!PropertyList::writeFile(m_path, m_values, PropertyList::Format::Xml, &error)) {
        *failure = "cannot write " + m_path + ": " + error.message;
        return false;
    }
    // Cleared only on success, so a failed write is tried again by the next call.
    m_dirty = false;
    return true;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard guard(m_lock);
    return m_values.mutableCopy();
}

} // namespace core
