#pragma once

#include <string>
#include <utility>
#include <vector>

namespace booking {

// A zip archive with uncompressed entries (the container of a wallet pass).
class StoredZip final {
public:
    void add(std::string name, std::string data) { m_entries.emplace_back(std::move(name), std::move(data)); }
    std::string bytes() const;

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

} // namespace booking
