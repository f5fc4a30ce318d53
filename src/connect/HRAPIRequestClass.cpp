/*
 * Maintains a process-wide table of request classes, in which a class's cgi path and HTTP method
 * are cut out of its name. registerClass checks the names, derives both parts, then takes the
 * lock, resolves the superclass and stores a finished record. A superclass must therefore be
 * registered before its subclasses, except the root, which lives outside the table. Records are
 * not removed, so the pointers handed out stay valid after the lock is released.
 */
#include "connect/HRAPIRequestClass.h"

#include "core/Log.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace lirvo {

namespace {

constexpr std::string_view kParamPrefix = "param_";
constexpr std::string_view kPostEnding = "_POST";
constexpr std::string_view kGetEnding = "_GET";

struct Registry {
    std::mutex lock;
    // Holding the records by unique_ptr keeps their addresses fixed, whatever the map does.
    std::map<std::string, std::unique_ptr<HRAPIRequestClass>, std::less<>> classes; // guarded by lock
};

Registry& registry() {
    static Registry* r = new Registry; // never destroyed: requests may be made while statics go away
    return *r;
}

bool endsWith(std::string_view text, std::string_view ending) {
    // The size test comes first because the unsigned subtraction would wrap for a shorter text.
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

} // namespace

// Friend-free construction: the registry fills the private fields through
// this helper, the only place that makes class records.
struct HRAPIRequestClassMaker {
    static std::unique_ptr<HRAPIRequestClass> make(std::string name, std::string superclassName,
                                                   HRAPIRequestClass::BaseURL baseURL, std::string path,
                                                   std::string method, std::vector<std::string> properties);
};

std::optional<std::string> HRAPIRequestClass::parameterKey(const std::string& property) {
    // The comparison is <= so that a bare "param_" with no name after it is refused.
    // "param_file_id" gives "file_id".
    if (property.size() <= kParamPrefix.size() || property.compare(0, kParamPrefix.size(), kParamPrefix) != 0)
        return std::nullopt;
    return property.substr(kParamPrefix.size());
}

// The superclass's name up to its first underscore is the family prefix. Under a superclass
// "NestDisk_Base", the class "NestDisk_get_info_GET" gives the path "get_info" and the method
// "GET".
std::optional<std::pair<std::string, std::string>>
HRAPIRequestClass::derivePathAndMethod(const std::string& className, const std::string& superclassName,
                                       std::string* error) {
    const std::size_t underscore = superclassName.find('_');
    // Without an underscore there is no family prefix to match: the class is accepted with an
    // empty path and method, which differs from the nullopt of a failure.
    if (underscore == std::string::npos)
        return std::pair<std::string, std::string>{};
    const std::string prefix = superclassName.substr(0, underscore + 1);
    std::string_view ending;
    if (endsWith(className, kPostEnding))
        ending = kPostEnding;
    else if (endsWith(className, kGetEnding))
        ending = kGetEnding;
    // The strict size test demands at least one path character and stops prefix and ending from
    // sharing an underscore. "NestDisk_POST" has 13 characters where prefix and ending need 14, so
    // it is refused. It also keeps the length computed below from wrapping.
    const bool fits = !ending.empty() && className.size() > prefix.size() + ending.size() &&
                      className.compare(0, prefix.size(), prefix) == 0;
    if (!fits) {
        if (error)
            *error = "Class name[" + className + "] isn't compatible with format: " + prefix +
                     "(cgi path)_(POST|GET)";
        return std::nullopt;
    }
    return std::pair<std::string, std::string>{
        className.substr(prefix.size(), className.size() - prefix.size() - ending.size()),
        std::string(ending.substr(1))};
}

const HRAPIRequestClass* HRAPIRequestClass::registerClass(std::string className, std::string superclassName,
                                                          std::vector<std::string> paramProperties,
                                                          BaseURL baseURL, std::string* error) {
    auto refuse = [&](std::string reason) -> const HRAPIRequestClass* {
        if (error)
            *error = std::move(reason);
        return nullptr;
    };
    // This and the next two checks run before the lock is taken and leave the table untouched when
    // they fail.
    if (className.empty() || className == kRootClassName)
        return refuse("Class name[" + className + "] is reserved");
    for (const std::string& property : paramProperties) {
        if (!parameterKey(property))
            return refuse("Property[" + property + "] in class[" + className + "] isn't named param_(name)");
    }
    std::optional<std::pair<std::string, std::string>> derived =
        derivePathAndMethod(className, superclassName, error);
    // The reason was already written to error by derivePathAndMethod.
    if (!derived)
        return nullptr;

    const HRAPIRequestClass& rootClass = root();
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Registering a name again under the same superclass returns the existing record, and the
    // properties and base URL passed this time are ignored.
    if (auto found = r.classes.find(className); found != r.classes.end()) {
        if (found->second->m_superclassName != superclassName)
            return refuse("Class name[" + className + "] is registered under another superclass");
        return found->second.get();
    }
    // Searched directly and not through find(), which would lock the mutex already held here.
    const HRAPIRequestClass* superclass = nullptr;
    if (superclassName == kRootClassName) {
        superclass = &rootClass;
    } else if (auto found = r.classes.find(superclassName); found != r.classes.end()) {
        superclass = found->second.get();
    } else {
        return refuse("Superclass[" + superclassName + "] of class[" + className + "] isn't registered");
    }
    // Without a base URL of its own, the class takes a copy of its superclass's, which may itself
    // have been inherited. Only the class's own properties are recorded.
    auto made = HRAPIRequestClassMaker::make(
        std::move(className), std::move(superclassName), baseURL ? std::move(baseURL) : superclass->m_baseURL,
        std::move(derived->first), std::move(derived->second), std::move(paramProperties));
    // Taken before ownership moves into the map. The name is read through it because className has
    // been moved from.
    const HRAPIRequestClass* out = made.get();
    r.classes.emplace(out->m_name, std::move(made));
    return out;
}

const HRAPIRequestClass& HRAPIRequestClass::registerBuiltIn(std::string className, std::string superclassName,
                                                            std::vector<std::string> paramProperties,
                                                            BaseURL baseURL) {
    std::string error;
    const HRAPIRequestClass* made = registerClass(std::move(className), std::move(superclassName),
                                                  std::move(paramProperties), std::move(baseURL), &error);
    // A refused built-in class ends the process, so callers can rely on the returned reference.
    if (!made) {
        core::Log::line("HRAPIRequest: " + error);
        std::abort();
    }
    return *made;
}

const HRAPIRequestClass* HRAPIRequestClass::find(const std::string& className) {
    // The root is not in the map, so it is answered before the lookup.
    if (className == kRootClassName)
        return &root();
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto found = r.classes.find(className);
    return found == r.classes.end() ? nullptr : found->second.get();
}

const HRAPIRequestClass& HRAPIRequestClass::root() {
    // Built once on first use, which the language makes thread-safe, and released from its owner
    // so that it is not destroyed at exit. Its superclass name, base URL, path and method are all
    // empty.
    static const HRAPIRequestClass* rootClass =
        HRAPIRequestClassMaker::make(kRootClassName, "", {}, "", "", {}).release();
    return *rootClass;
}

std::unique_ptr<HRAPIRequestClass> HRAPIRequestClassMaker::make(std::string name, std::string superclassName,
                                                                HRAPIRequestClass::BaseURL baseURL,
                                                                std::string path, std::string method,
                                                                std::vector<std::string> properties) {
    // The record is filled completely before it is returned, so what reaches the table is already
    // finished.
    auto made = std::make_unique<HRAPIRequestClass>();
    made->m_name = std::move(name);
    made->m_superclassName = std::move(superclassName);
    made->m_baseURL = std::move(baseURL);
    made->m_path = std::move(path);
    made->m_method = std::move(method);
    made->m_paramProperties = std::move(properties);
    return made;
}

} // namespace lirvo
