/*
 * Builds paths under the application's folders and runs small file operations on them. Names and
 * folders pass a purely textual check before they are joined to a base directory, so a refused one
 * is logged and gives an empty result without touching the disk. Whole paths skip that check and
 * go straight to core::FileSystem. The documents and caches getters that take a folder also create
 * it, while the bundle getters and the data readers only build the path.
 */
#include "storage/SandboxFile.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include <string_view>

namespace lirvo {

namespace {

std::string join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// Tests a single path component. A NUL is refused as well, because a C-string file call would stop
// there and see a shorter name than the one checked.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Logs why a name was refused; true when it may be used.
bool acceptedName(const std::string& name) {
    if (SandboxFile::IsFileName(name))
        return true;
    core::Log::line("SandboxFile: refused the name \"" + name +
                    "\": a file name may not be empty, \".\" or \"..\", nor hold \"/\"");
    return false;
}

bool acceptedFolder(const std::string& folder) {
    if (SandboxFile::IsFolderName(folder))
        return true;
    core::Log::line("SandboxFile: refused the folder \"" + folder +
                    "\": a folder is a relative path without \".\" or \"..\"");
    return false;
}

std::string createdFolder(const std::string& path) {
    core::FileSystem::createDirectories(path);
    return path;
}

bool writeCollection(const core::Value& collection, const std::string& path) {
    std::optional<core::Bytes> bytes =
        core::PropertyList::serialize(collection, core::PropertyList::Format::Xml);
    // A collection that cannot be serialised gives no bytes, and the && then skips the write, so a
    // file already at the path is left alone.
    return bytes && core::FileSystem::writeAtomically(path, *bytes);
}

} // namespace

bool SandboxFile::IsFileName(const std::string& name) {
    return isPlainName(name);
}

bool SandboxFile::IsFolderName(const std::string& folder) {
    std::string_view rest(folder);
    for (;;) {
        const std::size_t slash = rest.find('/');
        // With no slash left, npos makes substr take the whole rest. "DataBase/old" is checked as
        // "DataBase", then "old", and passes; "/old", "old/" and "a//b" each yield an empty part
        // and fail, which is also how absolute paths are ruled out.
        if (!isPlainName(rest.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        rest.remove_prefix(slash + 1);
    }
}

std::string SandboxFile::GetHomeDirectoryPath() {
    return core::FileSystem::home();
}

std::string SandboxFile::GetDocumentPath() {
    return core::FileSystem::documentsDirectory();
}

std::string SandboxFile::GetCachePath() {
    return core::FileSystem::cachesDirectory();
}

std::string SandboxFile::GetLibraryPath() {
    return core::FileSystem::libraryDirectory();
}

std::string SandboxFile::GetTmpPath() {
    return core::FileSystem::tmpDirectory();
}

std::string SandboxFile::GetDirectoryForDocuments(const std::string& folder) {
    if (!acceptedFolder(folder))
        return {};
    return createdFolder(join(GetDocumentPath(), folder));
}

std::string SandboxFile::GetDirectoryForCaches(const std::string& folder) {
    if (!acceptedFolder(folder))
        return {};
    return createdFolder(join(GetCachePath(), folder));
}

std::string SandboxFile::CreateList(const std::string& path, const std::string& name) {
    if (!acceptedName(name))
        return {};
    return createdFolder(join(path, name));
}

bool SandboxFile::WriteFileArray(const core::Value& array, const std::string& path) {
    // The kind is tested first, so a dictionary passed here returns false before anything is
    // serialised.
    return array.isArray() && writeCollection(array, path);
}

bool SandboxFile::WriteFileDictionary(const core::Value& dictionary, const std::string& path) {
    return dictionary.isDictionary() && writeCollection(dictionary, path);
}

bool SandboxFile::IsFileExists(const std::string& path) {
    return core::FileSystem::exists(path);
}

bool SandboxFile::DeleteFile(const std::string& path) {
    // An item that is already gone counts as success, so callers need not test for it first.
    if (!core::FileSystem::exists(path))
        return true;
    return core::FileSystem::removeItem(path);
}

std::vector<std::string> SandboxFile::GetSubpathsAtPath(const std::string& path) {
    // A listing that fails becomes an empty list, so callers cannot tell it from an empty folder.
    return core::FileSystem::subpathsOfDirectory(path).value_or(std::vector<std::string>{});
}

void SandboxFile::deleteAllForDocumentsDir(const std::string& folder) {
    if (!acceptedFolder(folder))
        return;
    // Joined directly instead of through GetDirectoryForDocuments, which would create a missing
    // folder just to empty it.
    std::string directory = join(GetDocumentPath(), folder);
    // Entries are joined back to the directory before removal. When there is no listing, the loop
    // runs over an empty vector and removes nothing.
    for (const std::string& entry :
         core::FileSystem::contentsOfDirectory(directory).value_or(std::vector<std::string>{}))
        core::FileSystem::removeItem(join(directory, entry));
}

std::optional<core::Bytes> SandboxFile::GetDataForPath(const std::string& path) {
    return core::FileSystem::readFile(path);
}

std::optional<core::Bytes> SandboxFile::GetDataForResource(const std::string& name,
                                                           const std::string& folder) {
    const std::string path = GetPathForResource(name, folder);
    // Empty means the name or folder was refused, and the reason is already in the log.
    if (path.empty())
        return std::nullopt;
    return core::FileSystem::readFile(path);
}

std::optional<core::Bytes> SandboxFile::GetDataForDocuments(const std::string& name,
                                                            const std::string& folder) {
    // The name is tested first; if it is refused, the || stops there and the folder is neither
    // tested nor logged.
    if (!acceptedName(name) || !acceptedFolder(folder))
        return std::nullopt;
    return core::FileSystem::readFile(join(join(GetDocumentPath(), folder), name));
}

std::string SandboxFile::GetPathForResource(const std::string& name) {
    if (!acceptedName(name))
        return {};
    return join(core::FileSystem::bundleDirectory(), name);
}

std::string SandboxFile::GetPathForResource(const std::string& name, const std::string& folder) {
    if (!acceptedName(name) || !acceptedFolder(folder))
        return {};
    return join(join(core::FileSystem::bundleDirectory(), folder), name);
}

std::string SandboxFile::GetPathForDocuments(const std::string& name) {
    if (!acceptedName(name))
        return {};
    return join(GetDocumentPath(), name);
}

std::string SandboxFile::GetPathForDocuments(const std::string& name, const std::string& folder) {
    // Both checks must precede the join. A refused folder would make GetDirectoryForDocuments
    // return an empty string, and joining "a" to that gives "/a", a path at the root. Checking the
    // name here also keeps a bad name from creating the folder.
    if (!acceptedName(name) || !acceptedFolder(folder))
        return {};
    return join(GetDirectoryForDocuments(folder), name);
}

std::string SandboxFile::GetPathForCaches(const std::string& name) {
    if (!acceptedName(name))
        return {};
    return join(GetCachePath(), name);
}

std::string SandboxFile::GetPathForCaches(const std::string& name, const std::string& folder) {
    // Same order as for documents: nothing is created under caches until both parts are accepted.
    if (!acceptedName(name) || !acceptedFolder(folder))
        return {};
    return join(GetDirectoryForCaches(folder), name);
}

} // namespace lirvo
