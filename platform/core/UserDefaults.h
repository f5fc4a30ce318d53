#pragma once

#include "core/Value.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace core {

// Small typed settings of the application, kept as an XML property list
// "<bundle identifier>.plist" in Library/Preferences. Safe to use from any
// thread. Changes are kept in memory and written by synchronize() and when the
// object goes away (for the shared instance: at process exit).
class UserDefaults final {
public:
    // The shared instance, on the app home chosen at the time of first use.
    static UserDefaults& standard();
    // Writes the shared instance's pending changes and drops it; the next
    // standard() reads the file again, as a new process would.
    static void resetStandardForTesting();
    // Library/Preferences/<bundle identifier>.plist of the current home.
    static std::string standardPath();

    // Defaults kept in the given file, read now. A file that is not a
    // dictionary property list is moved aside to "<path>.damaged" and the
    // defaults start empty.
    explicit UserDefaults(std::string path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& path() const { return m_path; }

    // The phone's preferred languages, a global default every application
    // reads: kept in the device setting "DevicePreferredLanguages" (an array
    // of language codes; the phone of a traveller in mainland China by default).
    static constexpr const char* kAppleLanguagesKey = "AppleLanguages";
    static constexpr const char* kPreferredLanguagesSetting = "DevicePreferredLanguages";
    static Value preferredLanguages();

    // The value (the caller's own copy), or null. A key the application never
    // set may answer from the phone's global defaults ("AppleLanguages").
    Value object(const std::string& key) const;
    // A string as it is, a number as its description; empty for anything else.
    std::string stringForKey(const std::string& key) const;
    // Numbers and strings by the platform's prefix rules ("YES", "1" are true;
    // "12abc" is 12); false or 0 for anything else.
    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    // Stores a copy of the value; null removes the key. A value with no
    // property-list form is refused (false, logged) and nothing changes.
    bool setObject(const std::string& key, const Value& value);
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }
    void setInteger(const std::string& key, std::int64_t value) {
        setObject(key, Value(static_cast<long long>(value)));
    }
    void setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
    void setString(const std::string& key, const std::string& value) { setObject(key, Value(value)); }
    void removeObject(const std::string& key);

    // Writes pending changes atomically; true when the file is up to date.
    bool synchronize();
    // Every key and value (the caller's own copy).
    Value dictionaryRepresentation() const;

private:
    void load();
    // Writes pending changes; false with *failure set when the file could not be written.
    bool write(std::string* failure);

    mutable std::mutex m_lock; // guards everything below
    std::string m_path;
    Value m_values{Value::dictionary()};
    bool m_dirty{false};
};

} // namespace core
