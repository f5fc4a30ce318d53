#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {

struct HRAPIRequestClassMaker;

// The class-level values of one kind of cgi request object, registered once
// under its documented class name: the base URL (inherited from the family's
// root), and the cgi path and HTTP method derived from the name.
//
// A typed request's name is its family prefix (its superclass's name up to
// and including the first "_"), the cgi path and "_POST" or "_GET":
// "NestDisk_get_photo_thumb_GET" under "NestDisk_download_photo_GET" gives
// "get_photo_thumb" and "GET". A superclass whose name has no "_" (the
// family roots and the parameter records, under "HRAPIRequest") gives no
// path and no method.
//
// The registry is process-wide and safe from any thread.
class HRAPIRequestClass final {
public:
    using BaseURL = std::function<std::string()>;

    static constexpr const char* kRootClassName = "HRAPIRequest";

    const std::string& name() const { return m_name; }
    const std::string& superclassName() const { return m_superclassName; }
    // The base URL of the family (read when a request is made); empty for
    // classes outside a family.
    std::string APIBaseURL() const { return m_baseURL ? m_baseURL() : std::string(); }
    const std::string& APIPath() const { return m_path; }
    const std::string& APIMethod() const { return m_method; }
    // The "param_" properties the class itself declares.
    const std::vector<std::string>& paramProperties() const { return m_paramProperties; }

    // The parameter a "param_" property carries: the name without the prefix.
    static std::optional<std::string> parameterKey(const std::string& property);

    // The path and method encoded in `className`, given its superclass's
    // name: {"", ""} when the superclass name has no "_"; none (and the
    // reason in `error`) when the name does not follow the pattern.
    static std::optional<std::pair<std::string, std::string>>
    derivePathAndMethod(const std::string& className, const std::string& superclassName,
                        std::string* error = nullptr);

    // Registers a class. `baseURL` is given by a family root; other classes
    // inherit their superclass's. Refused (null, reason in `error`): a name
    // outside the pattern, an unknown superclass, a property not named
    // "param_…", or a name registered before with other values.
    static const HRAPIRequestClass* registerClass(std::string className, std::string superclassName,
                                                  std::vector<std::string> paramProperties,
                                                  BaseURL baseURL = {}, std::string* error = nullptr);
    // The same for the classes built into the program: a refusal is a
    // programming error and stops the program with its reason.
    static const HRAPIRequestClass& registerBuiltIn(std::string className, std::string superclassName,
                                                    std::vector<std::string> paramProperties,
                                                    BaseURL baseURL = {});
    static const HRAPIRequestClass* find(const std::string& className);
    // The root itself: no base URL, path or method.
    static const HRAPIRequestClass& root();

private:
    friend struct HRAPIRequestClassMaker;

    std::string m_name;
    std::string m_superclassName;
    BaseURL m_baseURL;
    std::string m_path;
    std::string m_method;
    std::vector<std::string> m_paramProperties;
};

} // namespace lirvo
