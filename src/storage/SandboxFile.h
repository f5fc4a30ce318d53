#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// Paths in the application's folders, and small file operations on them.
//
// A `name` stands for one file or folder: it may not be empty, "." or "..",
// nor hold "/". A `folder` is one such name or several joined by "/"
// ("DataBase/old"), never absolute. An operation given anything else does
// nothing and logs why: a path comes back empty, data as none, a folder is
// neither made nor emptied. A `path` argument is a whole path and is taken
// as it is.
class SandboxFile final {
public:
    SandboxFile() = delete;

    // Whether the text may serve as a `name`, and as a `folder`.
    static bool IsFileName(const std::string& name);
    static bool IsFolderName(const std::string& folder);

    static std::string GetHomeDirectoryPath();
    static std::string GetDocumentPath();
    static std::string GetCachePath();
    static std::string GetLibraryPath();
    static std::string GetTmpPath();

    // documents/<folder> and caches/<folder>, created with any missing parents.
    static std::string GetDirectoryForDocuments(const std::string& folder);
    static std::string GetDirectoryForCaches(const std::string& folder);
    // <path>/<name>, created as a folder if missing.
    static std::string CreateList(const std::string& path, const std::string& name);

    // Writes the collection as an XML property list, atomically; false when it
    // is not of that kind, cannot be serialised or cannot be written.
    static bool WriteFileArray(const core::Value& array, const std::string& path);
    static bool WriteFileDictionary(const core::Value& dictionary, const std::string& path);

    // Whether a file or folder exists there.
    static bool IsFileExists(const std::string& path);
    // Removes the file or folder if it exists; true when nothing is left there.
    static bool DeleteFile(const std::string& path);
    // Every path below `path`, relative to it, sorted; empty when it is no folder.
    static std::vector<std::string> GetSubpathsAtPath(const std::string& path);
    // Removes every item in documents/<folder>, keeping the folder.
    static void deleteAllForDocumentsDir(const std::string& folder);

    // The file's bytes, or none.
    static std::optional<core::Bytes> GetDataForPath(const std::string& path);
    // The bytes of bundle/<folder>/<name> and documents/<folder>/<name>.
    static std::optional<core::Bytes> GetDataForResource(const std::string& name, const std::string& folder);
    static std::optional<core::Bytes> GetDataForDocuments(const std::string& name, const std::string& folder);

    // bundle/<name> and bundle/<folder>/<name>.
    static std::string GetPathForResource(const std::string& name);
    static std::string GetPathForResource(const std::string& name, const std::string& folder);
    // documents/<name>; documents/<folder>/<name> with the folder created.
    static std::string GetPathForDocuments(const std::string& name);
    static std::string GetPathForDocuments(const std::string& name, const std::string& folder);
    // caches/<name>; caches/<folder>/<name> with the folder created.
    static std::string GetPathForCaches(const std::string& name);
    static std::string GetPathForCaches(const std::string& name, const std::string& folder);
};

} // namespace lirvo
