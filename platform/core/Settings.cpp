/*
 * Answers each lookup from in-memory overrides first, then from a property list cached per bundle
 * folder. One process-wide state and its single lock serve every call, and the file is read under
 * that lock by the first lookup that no override answers.
 */
#include "core/Settings.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include <map>
#include <mutex>

namespace core {

namespace {

struct SettingsState {
    std::mutex lock;
    std::map<std::string, Value> overrides;
    std::string folder; // the bundle folder the file was read from
    bool loaded{false};
    Value file;
};

// Never destroyed: a request on another thread can still read a setting while
// the process exits.
SettingsState& settingsState() {
    static SettingsState& instance = *new SettingsState();
    return instance;
}

// Called with the lock held.
const Value& fileValues(SettingsState& settings) {
    std::string folder = FileSystem::bundleDirectory();
    if (settings.loaded && settings.folder == folder)
        return settings.file;
    std::string path = folder + "/Settings.plist";
    Value read;
    if (FileSystem::exists(path)) {
        Error error;
        read = PropertyList::readFile(path, &error);
        if (!read.isDictionary())
            Log::line("Settings: " + path + " is not a dictionary property list (" + error.message +
                      "); using the documented defaults");
    }
    // A missing or unusable file is cached as an empty dictionary, so it is not read or logged
    // again until reload() or a folder change.
    settings.file = read.isDictionary() ? read : Value::dictionary();
    settings.folder = folder;
    settings.loaded = true;
    return settings.file;
}

} // namespace

Value Settings::value(const std::string& key) {
    SettingsState& settings = settingsState();
    std::lock_guard guard(settings.lock);
    // Presence decides, not content: with "a" in the file and a null override, value() gives null
    // and string() gives its fallback.
    if (auto it = settings.overrides.find(key); it != settings.overrides.end())
        return it->second.mutableCopy();
    return fileValues(settings)[key].mutableCopy();
}

std::string Settings::string(const std::string& key, const std::string& fallback) {
    // No lock is taken here because value() takes it itself, and std::mutex must not be locked
    // twice by one thread.
    Value found = value(key);
    if (found.isNull())
        return fallback;
    return found.stringValue();
}

void Settings::setOverride(const std::string& key, Value value) {
    SettingsState& settings = settingsState();
    std::lock_guard guard(settings.lock);
    settings.overrides[key] = value.mutableCopy();
}

void Settings::clearOverride(const std::string& key) {
    SettingsState& settings = settingsState();
    std::lock_guard guard(settings.lock);
    settings.overrides.erase(key);
}

void Settings::clearOverrides() {
    SettingsState& settings = settingsState();
    std::lock_guard guard(settings.lock);
    settings.overrides.clear();
}

void Settings::reload() {
    SettingsState& settings = settingsState();
    std::lock_guard guard(settings.lock);
    // Only the flag drops: the old values stay in memory until the next file lookup replaces them,
    // and overrides are untouched.
    settings.loaded = false;
}

} // namespace core
