/*
 * Reads and writes dictionary files by way of PropertyList and turns away a value of another type
 * in both directions. A caller that passes an Error learns why its value was refused.
 */
#include "core/DictionaryFile.h"

#include "core/PropertyList.h"

namespace core {

Value DictionaryFile::dictionaryWithContentsOfFile(const std::string& path, Error* error) {
    Value read = PropertyList::readFile(path, error);
    // Leaves before the type test, which would otherwise replace whatever readFile() reported with
    // its own corrupt-file error.
    if (read.isNull())
        return Value();
    if (!read.isDictionary()) {
        if (error)
            *error = Error{PropertyList::kErrorDomain, PropertyList::kReadCorruptError,
                           "The file holds a property list that is no dictionary.",
                           Value::dictionary({{"NSFilePath", path}})};
        return Value();
    }
    return read;
}

bool DictionaryFile::writeToFile(const Value& dictionary, const std::string& path, Error* error) {
    // A property list may hold something else at its top, which dictionaryWithContentsOfFile()
    // would then refuse to read back.
    if (!dictionary.isDictionary()) {
        if (error)
            *error = Error{PropertyList::kErrorDomain, PropertyList::kWriteInvalidError,
                           "Only a dictionary can be written as a dictionary file.",
                           Value::dictionary({{"NSFilePath", path}})};
        return false;
    }
    return PropertyList::writeFile(path, dictionary, PropertyList::Format::Xml, error);
}

} // namespace core
