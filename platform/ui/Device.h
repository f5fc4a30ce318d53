#pragma once

#include <string>

namespace ui {

// Facts about the phone that screens branch on. Set per test; the defaults
// are a phone on system 7.0.
class Device final {
public:
    static Device& currentDevice();

    const std::string& systemVersion() const { return m_systemVersion; }
    // The version as the screens compare it: the text's leading number
    // ("7.0.4" reads 7, "6.1" reads 6.1).
    double systemVersionNumber() const;
    const std::string& systemName() const { return m_systemName; }
    const std::string& model() const { return m_model; }
    const std::string& localizedModel() const { return m_model; }
    // The machine identifier ("iPhone5,2"), what device facts report as the model name.
    const std::string& machine() const { return m_machine; }
    const std::string& name() const { return m_name; }

    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    void setModel(std::string model) { m_model = std::move(model); }
    void setMachine(std::string machine) { m_machine = std::move(machine); }
    void setName(std::string name) { m_name = std::move(name); }
    void reset();

private:
    std::string m_systemVersion{"7.0"};
    std::string m_systemName{"iPhone OS"};
    std::string m_model{"iPhone"};
    std::string m_machine{"iPhone5,2"};
    std::string m_name{"iPhone"};
};

} // namespace ui
