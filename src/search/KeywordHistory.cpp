/*
 * Keeps short keyword lists in files, newest first. Each add loads the whole list, builds a copy
 * without the entries the new one replaces, lets insert put the new one in front where due, and
 * writes the list back with save. Nothing is held between calls, so of two overlapping adds to one
 * file the later save would win.
 */
#include "search/KeywordHistory.h"

#include "core/ValueText.h"
#include "storage/LocalFileTool.h"

namespace lirvo {

namespace {

constexpr const char* kExtension = "sav";

} // namespace

core::Value KeywordHistory::load(const std::string& file) {
    core::Value history = LocalFileTool::loadMutableArrayFromFile(file, kExtension);
    return history.isArray() ? history : core::Value::array();
}

void KeywordHistory::createIfMissing(const std::string& file) {
    if (!LocalFileTool::loadMutableArrayFromFile(file, kExtension).isArray())
        LocalFileTool::saveMutableArrayToFile(core::Value::array(), file, kExtension);
}

void KeywordHistory::insert(core::Value& history, const core::Value& entry) {
    // Makes room before inserting: a list of 5 drops index 4 and ends at 5 again; one of 7 is cut
    // to 4 first.
    if (history.size() >= kLimit)
        history.removeAt(kLimit - 1);
    while (history.size() >= kLimit)
        history.removeAt(history.size() - 1);
    history.insert(0, entry);
}

void KeywordHistory::save(const std::string& file, const core::Value& history) {
    LocalFileTool::saveMutableArrayToFile(history, file, kExtension);
}

void KeywordHistory::addTyped(const std::string& file, const core::Value& entry) {
    core::Value history = load(file);
    const std::string name = core::textOrEmpty(entry["name"]);
    bool lastHasId = false;
    core::Value kept = core::Value::array();
    for (const core::Value& stored : history.items()) {
        if (core::textOrEmpty(stored["name"]) != name) {
            kept.append(stored);
            continue;
        }
        // Later matches overwrite the flag, so stored order decides: an entry with an id followed
        // by a same-name one without leaves false, and the typed entry goes in.
        lastHasId = !core::textOrEmpty(stored["id"]).empty();
        if (lastHasId)
            kept.append(stored);
    }
    if (!lastHasId)
        insert(kept, entry);
    save(file, kept);
}

void KeywordHistory::addChosen(const std::string& file, const core::Value& entry) {
    core::Value history = load(file);
    const std::string id = core::textOrEmpty(entry["id"]);
    const std::string name = core::textOrEmpty(entry["name"]);
    core::Value kept = core::Value::array();
    for (const core::Value& stored : history.items()) {
        const std::string storedId = core::textOrEmpty(stored["id"]);
        // A stored entry without an id can match only by name; one with an id ignores the name, so
        // same-name entries with different ids live side by side.
        const bool matches = storedId.empty() ? core::textOrEmpty(stored["name"]) == name : storedId == id;
        if (!matches)
            kept.append(stored);
    }
    insert(kept, entry);
    save(file, kept);
}

void KeywordHistory::moveToFront(const std::string& file, const core::Value& entry) {
    addChosen(file, entry);
}

} // namespace lirvo
