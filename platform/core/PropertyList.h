#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"

#include <optional>
#include <string>

namespace core {

// XML and binary property lists to and from Value.
//
// Kinds: booleans, integers (64-bit signed), reals, strings, data, dates,
// arrays and dictionaries (key order kept both ways). A decimal is written as
// a real. A dictionary holding only "CF$UID" with an integer is an archive
// reference (a UID) and is read back in that form. Null has no property-list
// form: a null root or member fails the whole serialisation. Dates keep whole
// seconds in XML (as the platform and python write them) and their fraction
// in binary; a pre-2001 binary date reads back with its sign, except within the
// last second of 2000, which the library hands over without it.
//
// Errors are in the "NSCocoaErrorDomain": kReadCorruptError for bytes that are
// not a property list, kWriteInvalidError for a value that has no form in the
// format asked for, kFileReadNoSuchFileError when a file is missing.
class PropertyList final {
public:
    enum class Format { Xml, Binary };

    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kFileReadNoSuchFileError = 260;
    static constexpr int kFileReadUnknownError = 256;
    static constexpr int kFileWriteUnknownError = 512;
    static constexpr int kReadCorruptError = 3840;
    static constexpr int kWriteInvalidError = 3851;

    // Fails, with the path of the offending member in the message, on null, on
    // text that is not UTF-8 or holds a NUL character, on a date the format
    // cannot carry (before 1933 or after 2069), on nesting deeper than 512
    // containers (a container that holds itself is such), and in XML on
    // what XML 1.0 cannot carry: control characters other than tab, line
    // feed and carriage return, and the noncharacters U+FFFE and U+FFFF. A
    // carriage return in XML is written as "&#13;", which any XML reader
    // gives back as it was (a raw one reads as a line feed).
    static std::optional<Bytes> serialize(const Value& value, Format format, Error* error = nullptr);
    // True when serialize would succeed.
    static bool isValid(const Value& value, Format format, Error* error = nullptr);

    // The root object, or null with an error for anything that is not a
    // complete property list. Damaged or hostile bytes never crash.
    static Value parse(const Bytes& bytes, Error* error = nullptr, Format* detected = nullptr);

    static Value readFile(const std::string& path, Error* error = nullptr, Format* detected = nullptr);
    // Serialises first and writes atomically: a value that cannot be written
    // leaves an existing file as it was.
    static bool writeFile(const std::string& path, const Value& value, Format format = Format::Xml,
                          Error* error = nullptr);
};

} // namespace core
