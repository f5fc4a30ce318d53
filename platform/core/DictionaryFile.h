#pragma once

#include "core/Error.h"
#include "core/Value.h"

#include <string>

namespace core {

// A dictionary kept as a property-list file, the way the platform's
// dictionary class reads and writes itself.
class DictionaryFile final {
public:
    // dictionaryWithContentsOfFile: the file's dictionary, or null when the
    // file is missing, damaged, or holds no dictionary.
    static Value dictionaryWithContentsOfFile(const std::string& path, Error* error = nullptr);
    // writeToFile:atomically: as an XML property list, always atomically: a
    // reader sees the old file or the new one, and a dictionary that cannot
    // be written (or a value that is no dictionary) leaves the old file as it
    // was.
    static bool writeToFile(const Value& dictionary, const std::string& path, Error* error = nullptr);
};

} // namespace core
