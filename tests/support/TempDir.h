#pragma once

#include <string>

namespace support {

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The project's source folder (for resources and fixtures).
std::string sourceDir();

// Runs a shell command and returns its standard output; *status gets the exit code.
std::string runCommand(const std::string& command, int* status = nullptr);

} // namespace support
