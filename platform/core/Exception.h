#pragma once

#include <stdexcept>
#include <string>

namespace core {

// A raised platform exception: its name ("NSInvalidArgumentException", or a
// name of the raiser's own) and its reason. Raised only where the documented
// behaviour raises, on misuse; failures of input are reported, never thrown.
class Exception : public std::runtime_error {
public:
    Exception(std::string name, const std::string& reason)
        : std::runtime_error(reason)
        , m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    std::string reason() const { return what(); }

private:
    std::string m_name;
};

} // namespace core
