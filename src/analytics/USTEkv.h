#pragma once

#include "core/Value.h"

#include <cstdint>
#include <string>

namespace lirvo {

// An event with attribute pairs. The primary key only pairs a begin with its
// end; it never travels.
class USTEkv final {
public:
    static constexpr std::size_t kMaxPairs = 10;
    static constexpr int kMaxKeyBytes = 128;
    static constexpr int kMaxValueBytes = 256;

    USTEkv(std::string id, std::string key, core::Value values);

    double ts() const { return m_ts; }
    void setTs(double ts) { m_ts = ts; }
    std::int64_t du() const { return m_du; } // milliseconds
    void setDu(std::int64_t du) { m_du = du; }
    const std::string& id() const { return m_id; }
    const std::string& key() const { return m_key; }
    const core::Value& values() const { return m_values; }

    void updateDu();
    // "id", "ts", at most ten pairs merged in (text cut to its byte limits),
    // then "du" when at least 1.
    core::Value attributes() const;

private:
    double m_ts{0};
    std::int64_t m_du{0};
    std::string m_id;
    std::string m_key;
    core::Value m_values;
};

} // namespace lirvo
