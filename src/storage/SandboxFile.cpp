#include "storage/SandboxFile.h"

#include "core/FileSystem.h"
#include "core/PropertyList.h"

namespace lirvo {

namespace {

std::string join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

std::string createdFolder(const std::string& path) {
    core::FileSystem::createDirectories(path);
    return path;
}

bool writeCollection(const core::Value& collection, const std::string& path) {
    std::optional<core::Bytes> bytes =
        core::PropertyList::serialize(collection, core::PropertyList::Format::Xml);
    return bytes && core::FileSystem::writeAtomically(path, *bytes);
}

} // namespace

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
    return createdFolder(join(GetDocumentPath(), folder));
}

std::string SandboxFile::GetDirectoryForCaches(const std::string& folder) {
    return createdFolder(join(GetCachePath(), folder));
}

std::string SandboxFile::CreateList(const std::string& path, const std::string& name) {
    return createdFolder(join(path, name));
}

bool SandboxFile::WriteFileArray(const core::Value& array, const std::string& path) {
    return array.isArray() && writeCollection(array, path);
}

bool SandboxFile::WriteFileDictionary(const core::Value& dictionary, const std::string& path) {
    return dictionary.isDictionary() && writeCollection(dictionary, path);
}

bool SandboxFile::IsFileExists(const std::string& path) {
    return core::FileSystem::exists(path);
}

bool SandboxFile::DeleteFile(const std::string& path) {
    if (!core::FileSystem::exists(path))
        return true;
    return core::FileSystem::removeItem(path);
}

std::vector<std::string> SandboxFile::GetSubpathsAtPath(const std::string& path) {
    return core::FileSystem::subpathsOfDirectory(path).value_or(std::vector<std::string>{});
}

void SandboxFile::deleteAllForDocumentsDir(const std::string& folder) {
    std::string directory = join(GetDocumentPath(), folder);
    for (const std::string& entry :
         core::FileSystem::contentsOfDirectory(directory).value_or(std::vector<std::string>{}))
        core::FileSystem::removeItem(join(directory, entry));
}

std::optional<core::Bytes> SandboxFile::GetDataForPath(const std::string& path) {
    return core::FileSystem::readFile(path);
}

std::optional<core::Bytes> SandboxFile::GetDataForResource(const std::string& name,
                                                           const std::string& folder) {
    return core::FileSystem::readFile(GetPathForResource(name, folder));
}

std::optional<core::Bytes> SandboxFile::GetDataForDocuments(const std::string& name,
                                                            const std::string& folder) {
    return core::FileSystem::readFile(join(join(GetDocumentPath(), folder), name));
}

std::string SandboxFile::GetPathForResource(const std::string& name) {
    return join(core::FileSystem::bundleDirectory(), name);
}

std::string SandboxFile::GetPathForResource(const std::string& name, const std::string& folder) {
    return join(join(core::FileSystem::bundleDirectory(), folder), name);
}

std::string SandboxFile::GetPathForDocuments(const std::string& name) {
    return join(GetDocumentPath(), name);
}

std::string SandboxFile::GetPathForDocuments(const std::string& name, const std::string& folder) {
    return join(GetDirectoryForDocuments(folder), name);
}

std::string SandboxFile::GetPathForCaches(const std::string& name) {
    return join(GetCachePath(), name);
}

std::string SandboxFile::GetPathForCaches(const std::string& name, const std::string& folder) {
    return join(GetDirectoryForCaches(folder), name);
}

} // namespace lirvo
