#pragma once

#include "core/Value.h"

#include <string>

namespace lirvo {

// Small dictionaries and arrays kept as property-list files named
// "<name>.<extension>" directly in the documents folder ("loginInfo.sav",
// "cityList.sav", ...). A resource of the same name in the application
// bundle is the initial content until the documents copy exists; a damaged
// documents copy reads as null and does not fall back to the bundle.
//
// Name and extension are each one file name's part: a name or extension that
// is empty, "." or "..", or holds "/", is refused (logged; a load gives null,
// a save false, the path is empty), so no file outside the documents folder
// is ever read or written through them.
class LocalFileTool final {
public:
    LocalFileTool() = delete;

    // The file's root array, or null when neither the documents file nor the
    // bundle resource exists, the bytes are not a property list, or the root
    // is not an array. Containers come back fresh and mutable.
    static core::Value loadMutableArrayFromFile(const std::string& name, const std::string& extension);
    // The same for a dictionary root.
    static core::Value loadMutableDictonaryFromFile(const std::string& name, const std::string& extension);

    // Writes the array as an XML property list, replacing the documents file
    // atomically. False when the value is no array, holds a value with no
    // property-list form (a null, for example), or the write fails; the
    // earlier file is then left as it was.
    static bool saveMutableArrayToFile(const core::Value& array, const std::string& name,
                                       const std::string& extension);
    // The same for a dictionary.
    static bool saveMutableDictonaryToFile(const core::Value& dictionary, const std::string& name,
                                           const std::string& extension);

    // "<documents>/<name>.<extension>"; empty for a refused name or extension.
    static std::string documentsPath(const std::string& name, const std::string& extension);
};

} // namespace lirvo
