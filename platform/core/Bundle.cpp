/*
 * Finds files in the application bundle and answers questions about its Info.plist. The key
 * lookups go through infoDictionary(), which fills one process-wide cache under its lock;
 * pathForResource() uses the file system alone.
 */
#include "core/Bundle.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include <mutex>

namespace core {

namespace {

struct InfoCache {
    std::mutex lock;
    std::string folder; // the bundle folder the dictionary was read from
    bool loaded{false};
    Value dictionary;
};

InfoCache& cache() {
    // Never destroyed: another thread can still use it while the process exits.
    static InfoCache& instance = *new InfoCache();
    return instance;
}

} // namespace

Value Bundle::infoDictionary() {
    std::string folder = FileSystem::bundleDirectory();
    InfoCache& info = cache();
    std::lock_guard guard(info.lock);
    // A missing or unusable file is cached too, as an empty dictionary, so it is not read or
    // logged again until the bundle folder changes.
    if (!info.loaded || info.folder != folder) {
        std::string path = folder + "/Info.plist";
        Value read;
        if (FileSystem::exists(path)) {
            Error error;
            read = PropertyList::readFile(path, &error);
            if (!read.isDictionary())
                Log::line("Bundle: " + path + " is not a dictionary property list: " + error.message);
        }
        info.dictionary = read.isDictionary() ? read : Value::dictionary();
        info.folder = folder;
        info.loaded = true;
    }
    // Copied while the lock is still held, so a caller's changes do not reach the cached
    // dictionary.
    return info.dictionary.mutableCopy();
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) {
    return infoDictionary()[key];
}

std::string Bundle::identifier() {
    Value value = objectForInfoDictionaryKey("CFBundleIdentifier");
    // An identifier of another type counts as none.
    return value.isString() ? value.asString() : std::string();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) {
    if (name.empty())
        return {};
    std::string path = FileSystem::bundleDirectory();
    if (!directory.empty())
        path += "/" + directory;
    // Empty parts add no separator: "icon", "png", "img" gives bundle/img/icon.png, and "icon"
    // alone gives bundle/icon.
    path += "/" + name;
    if (!type.empty())
        path += "." + type;
    return FileSystem::exists(path) ? path : std::string();
}

} // namespace core
