/*
 * Loads and saves property-list roots by name and extension. Both directions get their path from
 * documentsPath, whose empty result for a refused name stops them before any file access. The
 * public loads and saves add only the check of the root's type; reading, the fall-back to the
 * bundle and the atomic write are shared in loadRoot and saveRoot.
 */
#include "storage/LocalFileTool.h"

#include "core/Bundle.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "storage/SandboxFile.h"

namespace lirvo {

namespace {

std::string fileName(const std::string& name, const std::string& extension) {
    return name + "." + extension;
}

// The names come from the client's code; one that could lead out of the
// documents folder is refused rather than followed.
bool acceptedNames(const std::string& name, const std::string& extension) {
    // Each part is tested by itself, before joining: with no "/" in either one, the joined name
    // stays directly in the documents folder.
    if (SandboxFile::IsFileName(name) && SandboxFile::IsFileName(extension))
        return true;
    core::Log::line("LocalFileTool: refused the file \"" + fileName(name, extension) +
                    "\": name and extension may not be empty, \".\" or \"..\", nor hold \"/\"");
    return false;
}

// The documents copy when there is one, else the bundle resource of that name.
core::Value loadRoot(const std::string& name, const std::string& extension) {
    std::string path = LocalFileTool::documentsPath(name, extension);
    if (path.empty())
        return {};
    if (!core::FileSystem::exists(path))
        path = core::Bundle::pathForResource(name, extension);
    if (path.empty())
        return {};
    std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    if (!bytes)
        return {};
    return core::PropertyList::parse(*bytes);
}

bool saveRoot(const core::Value& root, const std::string& name, const std::string& extension) {
    const std::string path = LocalFileTool::documentsPath(name, extension);
    if (path.empty())
        return false;
    // Serialized in full before the disk is touched, so a value without a property-list form
    // leaves folder and file as they were.
    std::optional<core::Bytes> bytes = core::PropertyList::serialize(root, core::PropertyList::Format::Xml);
    if (!bytes)
        return false;
    core::FileSystem::createDirectories(core::FileSystem::documentsDirectory());
    // Written next to the old file and renamed over it: a failed write never
    // costs the earlier content.
    return core::FileSystem::writeAtomically(path, *bytes);
}

} // namespace

// With "cityList" and "sav" the result ends in "/cityList.sav"; "../cityList" is refused for its
// "/" and gives an empty path.
std::string LocalFileTool::documentsPath(const std::string& name, const std::string& extension) {
    if (!acceptedNames(name, extension))
        return {};
    return core::FileSystem::documentsDirectory() + "/" + fileName(name, extension);
}

core::Value LocalFileTool::loadMutableArrayFromFile(const std::string& name, const std::string& extension) {
    core::Value root = loadRoot(name, extension);
    // A root of another type, such as a dictionary, becomes null here, so a caller gets either an
    // array or null.
    return root.isArray() ? root : core::Value();
}

core::Value LocalFileTool::loadMutableDictonaryFromFile(const std::string& name,
                                                        const std::string& extension) {
    core::Value root = loadRoot(name, extension);
    return root.isDictionary() ? root : core::Value();
}

bool LocalFileTool::saveMutableArrayToFile(const core::Value& array, const std::string& name,
                                           const std::string& extension) {
    // The type is checked first: with a dictionary given here, && stops before saveRoot and
    // nothing is written.
    return array.isArray() && saveRoot(array, name, extension);
}

bool LocalFileTool::saveMutableDictonaryToFile(const core::Value& dictionary, const std::string& name,
                                               const std::string& extension) {
    return dictionary.isDictionary() && saveRoot(dictionary, name, extension);
}

} // namespace lirvo
