#pragma once

#include "core/Value.h"

#include <string>

namespace core {

// The application bundle: its resource folder (FileSystem::bundleDirectory())
// and the information dictionary in its Info.plist.
class Bundle final {
public:
    // The Info.plist dictionary, read once per bundle folder; an empty
    // dictionary when the file is missing or is not a dictionary. The caller
    // gets its own copy.
    static Value infoDictionary();
    static Value objectForInfoDictionaryKey(const std::string& key);
    // "CFBundleIdentifier", or empty when the bundle has none.
    static std::string identifier();
    // The path of bundle/[directory/]name[.type] when that file or folder exists; empty otherwise.
    static std::string pathForResource(const std::string& name, const std::string& type,
                                       const std::string& directory = "");
};

} // namespace core
